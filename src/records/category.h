#pragma once
// The four address books as the files know them: the number of each is the
// last digit of its data file's name and the byte that names it in the
// owner marker. What else is fixed for each of them is the category table's.
#include <array>
#include <cstddef>

namespace orbilex {

// In the order of the main menu, which is also the order of the data files.
enum class Category { Email = 0, Ftp = 1, Telnet = 2, Www = 3 };

inline constexpr std::array<Category, 4> kAllCategories = {Category::Email, Category::Ftp, Category::Telnet,
                                                           Category::Www};
inline constexpr std::size_t kCategoryCount = kAllCategories.size();

constexpr int IndexOf(Category category) { return static_cast<int>(category); }

}  // namespace orbilex
