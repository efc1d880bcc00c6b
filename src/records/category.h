#pragma once
// The four address books. What is fixed for each of them below the screen
// is its storage row (records/category_storage.h), what the user sees of it
// the address books' category table (addressbook/category_table.h).
#include <array>
#include <cstddef>

namespace orbilex {

// In the order of the main menu, which is also the order of the data files.
enum class Category { Email = 0, Ftp = 1, Telnet = 2, Www = 3 };

inline constexpr std::array<Category, 4> kAllCategories = {Category::Email, Category::Ftp, Category::Telnet,
                                                           Category::Www};
inline constexpr std::size_t kCategoryCount = kAllCategories.size();

constexpr int IndexOf(Category category) { return static_cast<int>(category); }

// Whether a table of rows, each naming its category, has one row per
// category in the order of Category; the tables of the categories are held
// to it at compile time.
template <typename Row, std::size_t rows>
constexpr bool OneRowPerCategoryInOrder(const std::array<Row, rows>& table) {
  if (rows != kCategoryCount) return false;
  for (Category category : kAllCategories)
    if (table[IndexOf(category)].category != category) return false;
  return true;
}

}  // namespace orbilex
