/*
 * Turns categories into exchange names and back through the same storage rows, so that a written
 * name reads back as its category.
 */
#include "exchange/exchange_category.h"

#include "exchange/exchange_text.h"
#include "records/category_storage.h"
#include "support/ascii_case.h"

namespace orbilex {

std::string_view ExchangeName(Category category) { return StorageOf(category).exchangeName; }

std::optional<Category> CategoryNamed(std::string_view name) {
  for (Category category : kAllCategories)
    if (EqualIgnoringAsciiCase(name, ExchangeName(category))) return category;
  return std::nullopt;
}

void SetCategoryNamed(ReadEntry& entry, std::u32string_view name) {
  const std::string utf8 = Utf8Of(name);
  entry.category = CategoryNamed(utf8);
  // An unknown name leaves the category empty, and the reason quotes it in the file's own
  // spelling.
  if (!entry.category) AddReason(entry.refusal, "no category is named " + utf8);
}

std::string_view CategoryTitle(Category category) { return StorageOf(category).title; }

}  // namespace orbilex
