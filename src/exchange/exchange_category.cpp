/*
 * Maps categories to their exchange names and back, and derives their titles from the main menu
 * items.
 */
#include "exchange/exchange_category.h"

#include <array>

#include "addressbook/category_table.h"

namespace orbilex {
namespace {

// Stands in the order of IndexOf, and in small letters because EqualIgnoringCase folds only its
// first argument.
constexpr std::array<std::string_view, kCategoryCount> kNames = {"email", "ftp", "telnet", "www"};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view ExchangeName(Category category) { return kNames[IndexOf(category)]; }

std::optional<Category> CategoryNamed(std::string_view name) {
  for (Category category : kAllCategories)
    if (EqualIgnoringCase(name, kNames[IndexOf(category)])) return category;
  return std::nullopt;
}

std::string_view CategoryTitle(Category category) {
  // If there were no space, npos + 1 would wrap to 0 and give the whole item.
  std::string_view item = ProfileOf(category).mainMenuItem;  // "1. E-Mail Addresses"
  return item.substr(item.find(' ') + 1);
}

}  // namespace orbilex
