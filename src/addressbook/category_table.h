#pragma once
// What the user sees of each address book, one row per category: its place
// in the menus, its Add and Delete forms, the titles of its lists and its
// report file. Each operation reads its category's row here and its
// storage row (records/category_storage.h: data file, prefix, the limits of
// an address) and nothing else tells one category from another.
#include <array>
#include <string_view>

#include "records/category.h"
#include "records/category_storage.h"

namespace orbilex {

// When the Add's WorkingIndicator goes up before the form, while the data
// file is tested.
enum class IndicatorAtStart {
  BeforeTheTest,       // before the data file is even looked for
  ForTheEntriesOnly,   // only when the category has entries
};

// Whether the Add's WorkingIndicator goes up again while the entry is
// stored.
enum class IndicatorForStoring {
  Never,
  Always,                // also when nothing was typed
  WhenThereWereEntries,  // when the category had entries before the form
};

// The Add form's address is typed after the prefix, which starts at column
// 22; it takes the storage row's addressLimit characters at most, and
// refuses an address without "@" where the storage row says so.
struct AddForm {
  IndicatorAtStart indicatorAtStart;
  IndicatorForStoring indicatorForStoring;
};

// The Delete form's key field, typed after the prefix.
struct DeleteField {
  int typedFrom;  // the column of the key's first character
  int limit;      // the most characters the key may have
};
// The Delete prompt's prefix is written from this column of its row.
inline constexpr int kDeletePromptColumn = 27;

struct CategoryScreen {
  Category category;
  std::string_view menuTitle;  // the title of its own menu, and its column
  int menuTitleColumn;
  AddForm add;
  DeleteField deleteField;
  // Written over the E-Mail title that the list images carry; empty where
  // the image's own title stands.
  std::string_view listTitle;
  std::string_view resultsTitle;
  // The report is the list as the user takes it away: written anew by each
  // report to a file, in code page 437.
  std::string_view reportFile;
};

// The titles that the list images carry.
inline constexpr std::string_view kEmailListTitle = "E-Mail Database Address List";
inline constexpr std::string_view kEmailResultsTitle = "E-Mail Database Search Results";

inline constexpr auto kCategoryScreens = std::to_array<CategoryScreen>({
    {Category::Email, "[ E-MAIL MENU ]", 32,
     {IndicatorAtStart::BeforeTheTest, IndicatorForStoring::Never},
     {27, 50},  // no prefix: the field ends at column 76
     "", "", "EMAIL.TXT"},
    {Category::Ftp, "[ FTP SITE MENU ]", 31,
     {IndicatorAtStart::BeforeTheTest, IndicatorForStoring::Always},
     {33, 46},  // the field reaches column 78
     "  FTP Database Address List  ", "  FTP Database Search Results ", "FTPSITES.TXT"},
    {Category::Telnet, "[ TELNET MENU ]", 32,
     {IndicatorAtStart::BeforeTheTest, IndicatorForStoring::WhenThereWereEntries},
     {36, 41},
     "  TELNET Database Address List ", " TELNET Database Search Results ", "TELNET.TXT"},
    {Category::Www, "[ WWW MENU ]", 33,
     {IndicatorAtStart::ForTheEntriesOnly, IndicatorForStoring::WhenThereWereEntries},
     {34, 43},
     "  WWW Database Address List  ", " WWW Database Search Results  ", "WWWEB.TXT"},
});

constexpr const CategoryScreen& ScreenOf(Category category) { return kCategoryScreens[IndexOf(category)]; }

namespace category_table_checks {

static_assert(OneRowPerCategoryInOrder(kCategoryScreens),
              "the category table needs one row per category, in the order of Category");

// A row cut short is filled with empty names and zeros, which no category
// has.
constexpr bool EveryRowComplete() {
  for (const CategoryScreen& row : kCategoryScreens)
    if (row.menuTitle.empty() || row.menuTitleColumn <= 0 ||
        row.deleteField.limit <= 0 || row.reportFile.empty())
      return false;
  return true;
}
static_assert(EveryRowComplete(), "every row of the category table names its titles, fields and report");

// Every address field of the Add form ends at column 76, after the prefix
// written from column 22; the Delete form's key follows its prefix and stays
// on the screen. The Delete fields are shorter than those of the Add form,
// so the longest stored addresses cannot be typed there.
constexpr bool FieldsFollowTheirPrefixes() {
  for (const CategoryScreen& row : kCategoryScreens) {
    const CategoryStorage& storage = StorageOf(row.category);
    const int prefix = static_cast<int>(storage.addressPrefix.size());
    if (22 + prefix + storage.addressLimit - 1 != 76) return false;
    if (row.deleteField.typedFrom != kDeletePromptColumn + prefix) return false;
    if (row.deleteField.typedFrom + row.deleteField.limit - 1 > 80) return false;
  }
  return true;
}
static_assert(FieldsFollowTheirPrefixes());

// Every title written over an image's title covers it completely.
constexpr bool TitlesCoverTheImageTitles() {
  for (const CategoryScreen& row : kCategoryScreens) {
    if (!row.listTitle.empty() && row.listTitle.size() < kEmailListTitle.size()) return false;
    if (!row.resultsTitle.empty() && row.resultsTitle.size() < kEmailResultsTitle.size()) return false;
  }
  return true;
}
static_assert(TitlesCoverTheImageTitles());

}  // namespace category_table_checks

}  // namespace orbilex
