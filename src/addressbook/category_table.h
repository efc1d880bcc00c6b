#pragma once
// Everything fixed for each address book, one row per category: its files,
// its prefix, its place in the menus, the limits of its Add and Delete forms
// and the titles of its lists. Each operation reads its category's row and
// nothing else tells one category from another.
#include <array>
#include <string_view>

#include "records/category.h"
#include "records/scratch_copy.h"

namespace orbilex {

// When the Add's WorkingIndicator goes up before the old entries are copied
// out.
enum class IndicatorAtStart {
  BeforeTheTest,      // before the data file is even tested
  ForTheCopyOutOnly,  // only when there is a data file to copy
};

// Whether the Add's WorkingIndicator goes up again while the old entries are
// copied back.
enum class IndicatorForCopyBack {
  Never,
  Always,  // also when there is nothing to copy back
  WhenScratchExists,
};

struct AddForm {
  int addressLimit;     // typed after the prefix, which starts at column 22
  bool addressNeedsAt;  // an address without "@" is refused
  IndicatorAtStart indicatorAtStart;
  IndicatorForCopyBack indicatorForCopyBack;
  // The spelling under which the copy back tests for the scratch file.
  std::string_view scratchName;
};
inline constexpr int kAddDescriptionLimit = 55;

// The Delete form's key field, typed after the prefix.
struct DeleteField {
  int typedFrom;  // the column of the key's first character
  int limit;      // the most characters the key may have
};
// The Delete prompt's prefix is written from this column of its row.
inline constexpr int kDeletePromptColumn = 27;

struct CategoryProfile {
  Category category;
  std::string_view dataFile;
  // Written in front of every address shown, typed or reported; never stored.
  std::string_view addressPrefix;
  std::string_view reportFile;
  std::string_view mainMenuItem;  // the category's item in the main menu
  std::string_view menuTitle;     // the title of its own menu, and its column
  int menuTitleColumn;
  AddForm add;
  DeleteField deleteField;
  // Written over the E-Mail title that the list images carry; empty where
  // the image's own title stands.
  std::string_view listTitle;
  std::string_view resultsTitle;
};

// The titles that the list images carry.
inline constexpr std::string_view kEmailListTitle = "E-Mail Database Address List";
inline constexpr std::string_view kEmailResultsTitle = "E-Mail Database Search Results";

inline constexpr auto CategoryTable = std::to_array<CategoryProfile>({
    {Category::Email, "orblex.000", "", "EMAIL.TXT", "1. E-Mail Addresses", "[ E-MAIL MENU ]", 32,
     {55, true, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::Never, "orblex.$$$"},
     {27, 50},  // no prefix: the field ends at column 76
     "", ""},
    {Category::Ftp, "orblex.001", "ftp://", "FTPSITES.TXT", "2. FTP Sites", "[ FTP SITE MENU ]", 31,
     {49, false, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::Always, ScratchFile},
     {33, 46},  // the field reaches column 78
     "  FTP Database Address List  ", "  FTP Database Search Results "},
    {Category::Telnet, "orblex.002", "telnet://", "TELNET.TXT", "3. TELNET Sites", "[ TELNET MENU ]", 32,
     {46, false, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::WhenScratchExists, ScratchFile},
     {36, 41},
     "  TELNET Database Address List ", " TELNET Database Search Results "},
    {Category::Www, "orblex.003", "http://", "WWWEB.TXT", "4. World Wide Web Sites", "[ WWW MENU ]", 33,
     {48, false, IndicatorAtStart::ForTheCopyOutOnly, IndicatorForCopyBack::WhenScratchExists, ScratchFile},
     {34, 43},
     "  WWW Database Address List  ", " WWW Database Search Results  "},
});

constexpr const CategoryProfile& ProfileOf(Category category) { return CategoryTable[IndexOf(category)]; }

// The data file of each category, in the order of Category.
inline constexpr std::array<std::string_view, kCategoryCount> kDataFiles = [] {
  std::array<std::string_view, kCategoryCount> names{};
  for (Category category : kAllCategories) names[IndexOf(category)] = CategoryTable[IndexOf(category)].dataFile;
  return names;
}();

namespace category_table_checks {

constexpr bool OneRowPerCategoryInOrder() {
  if (CategoryTable.size() != kCategoryCount) return false;
  for (Category category : kAllCategories)
    if (CategoryTable[IndexOf(category)].category != category) return false;
  return true;
}
static_assert(OneRowPerCategoryInOrder(), "the category table needs one row per category, in the order of Category");

// Every address field of the Add form ends at column 76, after the prefix
// written from column 22; the Delete form's key follows its prefix and stays
// on the screen. The Delete fields are shorter than those of the Add form,
// so the longest stored addresses cannot be typed there.
constexpr bool FieldsFollowTheirPrefixes() {
  for (const CategoryProfile& row : CategoryTable) {
    const int prefix = static_cast<int>(row.addressPrefix.size());
    if (22 + prefix + row.add.addressLimit - 1 != 76) return false;
    if (row.deleteField.typedFrom != kDeletePromptColumn + prefix) return false;
    if (row.deleteField.typedFrom + row.deleteField.limit - 1 > 80) return false;
  }
  return true;
}
static_assert(FieldsFollowTheirPrefixes());

// Every title written over an image's title covers it completely.
constexpr bool TitlesCoverTheImageTitles() {
  for (const CategoryProfile& row : CategoryTable) {
    if (!row.listTitle.empty() && row.listTitle.size() < kEmailListTitle.size()) return false;
    if (!row.resultsTitle.empty() && row.resultsTitle.size() < kEmailResultsTitle.size()) return false;
  }
  return true;
}
static_assert(TitlesCoverTheImageTitles());

}  // namespace category_table_checks

}  // namespace orbilex
