#pragma once
// What is fixed for each address book below the screen, one row per
// category: where its entries are stored, how the owner marker names it,
// what its addresses begin with and may hold, and the names under which it
// is exchanged. The records and the exchange formats read these rows; what
// the user sees of a category (menus, forms, lists, the report) is the
// address books' category table (addressbook/category_table.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "records/category.h"

namespace orbilex {

struct CategoryStorage {
  Category category;
  std::string_view dataFile;
  // The last digit of the data file's name, and the byte that names the
  // category in the owner marker.
  std::uint8_t number;
  // Written in front of every address shown, typed, reported or exchanged;
  // never stored.
  std::string_view addressPrefix;
  // The most characters of an address after its prefix, and whether it
  // must hold an "@": what the Add form takes, and so all an import takes.
  int addressLimit;
  bool addressNeedsAt;
  // The category on the command line and in the category field of CSV and
  // JSON ("email"), and as people read it: the main menu's item, a bookmark
  // file's folder, the import's messages ("E-Mail Addresses").
  std::string_view exchangeName;
  std::string_view title;
};

// The most characters of a description, in every category.
inline constexpr int kAddDescriptionLimit = 55;

inline constexpr auto kCategoryStorage = std::to_array<CategoryStorage>({
    {Category::Email, "orblex.000", 0, "", 55, true, "email", "E-Mail Addresses"},
    {Category::Ftp, "orblex.001", 1, "ftp://", 49, false, "ftp", "FTP Sites"},
    {Category::Telnet, "orblex.002", 2, "telnet://", 46, false, "telnet", "TELNET Sites"},
    {Category::Www, "orblex.003", 3, "http://", 48, false, "www", "World Wide Web Sites"},
});

constexpr const CategoryStorage& StorageOf(Category category) { return kCategoryStorage[IndexOf(category)]; }

// The category that the owner marker's byte names, if any.
constexpr std::optional<Category> CategoryNumbered(std::uint8_t number) {
  for (const CategoryStorage& row : kCategoryStorage)
    if (row.number == number) return row.category;
  return std::nullopt;
}

// The data file of each category, in the order of Category.
inline constexpr std::array<std::string_view, kCategoryCount> kDataFiles = [] {
  std::array<std::string_view, kCategoryCount> names{};
  for (const CategoryStorage& row : kCategoryStorage) names[IndexOf(row.category)] = row.dataFile;
  return names;
}();

namespace category_storage_checks {

static_assert(OneRowPerCategoryInOrder(kCategoryStorage),
              "the storage table needs one row per category, in the order of Category");

// A row cut short is filled with empty names and zeros, which no category
// has.
constexpr bool EveryRowComplete() {
  for (const CategoryStorage& row : kCategoryStorage)
    if (row.dataFile.empty() || row.exchangeName.empty() || row.title.empty() || row.addressLimit <= 0) return false;
  return true;
}
static_assert(EveryRowComplete(), "every row of the storage table names its files and limits");

// The number is the data file's last digit, and no two categories share
// one, nor a data file, nor a name.
constexpr bool NamesAndNumbersApart() {
  for (const CategoryStorage& row : kCategoryStorage) {
    if (row.number > 9 || row.dataFile.back() != '0' + row.number) return false;
    for (const CategoryStorage& other : kCategoryStorage)
      if (&other != &row && (other.number == row.number || other.dataFile == row.dataFile ||
                             other.exchangeName == row.exchangeName || other.title == row.title))
        return false;
  }
  return true;
}
static_assert(NamesAndNumbersApart());

}  // namespace category_storage_checks

}  // namespace orbilex
