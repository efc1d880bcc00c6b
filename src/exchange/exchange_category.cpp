#include "exchange/exchange_category.h"

#include "records/category_storage.h"

namespace orbilex {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view ExchangeName(Category category) { return StorageOf(category).exchangeName; }

std::optional<Category> CategoryNamed(std::string_view name) {
  for (Category category : kAllCategories)
    if (EqualIgnoringCase(name, ExchangeName(category))) return category;
  return std::nullopt;
}

std::string_view CategoryTitle(Category category) { return StorageOf(category).title; }

}  // namespace orbilex
