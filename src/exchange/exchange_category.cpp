#include "exchange/exchange_category.h"

#include "records/category_storage.h"
#include "support/ascii_case.h"

namespace orbilex {

std::string_view ExchangeName(Category category) { return StorageOf(category).exchangeName; }

std::optional<Category> CategoryNamed(std::string_view name) {
  for (Category category : kAllCategories)
    if (EqualIgnoringAsciiCase(name, ExchangeName(category))) return category;
  return std::nullopt;
}

std::string_view CategoryTitle(Category category) { return StorageOf(category).title; }

}  // namespace orbilex
