#pragma once
// The four address books and what is fixed for each of them.
#include <array>
#include <string_view>

namespace orbilex {

// In the order of the main menu, which is also the order of the data files.
enum class Category { Email = 0, Ftp = 1, Telnet = 2, Www = 3 };

inline constexpr std::array<Category, 4> kAllCategories = {Category::Email, Category::Ftp, Category::Telnet,
                                                           Category::Www};

struct CategoryEntry {
  std::string_view dataFile;
  // Written in front of every address shown, typed or reported; never stored.
  std::string_view addressPrefix;
  std::string_view reportFile;
};

inline constexpr std::array<CategoryEntry, 4> CategoryTable = {{
    {"orblex.000", "", "EMAIL.TXT"},
    {"orblex.001", "ftp://", "FTPSITES.TXT"},
    {"orblex.002", "telnet://", "TELNET.TXT"},
    {"orblex.003", "http://", "WWWEB.TXT"},
}};

constexpr const CategoryEntry& EntryOf(Category category) { return CategoryTable[static_cast<int>(category)]; }
constexpr int IndexOf(Category category) { return static_cast<int>(category); }

// The one scratch file through which Add and Delete rebuild a data file.
inline constexpr std::string_view ScratchFile = "ORBLEX.$$$";

}  // namespace orbilex
