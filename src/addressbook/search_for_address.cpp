#include "addressbook/search_for_address.h"

#include <array>
#include <string>

#include "addressbook/address_book_lock.h"
#include "addressbook/address_file.h"
#include "addressbook/displays.h"
#include "addressbook/list_window.h"
#include "addressbook/search_text.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "support/version.h"

namespace orbilex {

constexpr ScreenImage SearchPromptScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 8, 80, 11, 1);
  c.Text(3, 9, "ENTER DESCRIPTION STRING TO SEARCH FOR", Attribute(15, 1));
  c.Text(3, 10, ">>", Attribute(15, 1));
  return c.Image();
}();

namespace {

constexpr int kTitleColumn = 26;
constexpr int kTitleRow = 4;

// Per category, in the order of Category: the title written over the
// image's own, which is the E-Mail one (so E-Mail writes none).
constexpr std::array<std::string_view, 4> kResultsTitles = {
    "",
    "  FTP Database Search Results ",
    " TELNET Database Search Results ",
    " WWW Database Search Results  ",
};
constexpr std::string_view kEmailResultsTitle = "E-Mail Database Search Results";

// Every title covers the image's title completely.
constexpr bool TitlesCoverTheImageTitle() {
  for (std::string_view title : kResultsTitles)
    if (!title.empty() && title.size() < kEmailResultsTitle.size()) return false;
  return true;
}
static_assert(TitlesCoverTheImageTitle());

// Writes one found entry into the list window.
void WriteHit(Category category, const AddressRecord& record) {
  SetBackground(0);
  WriteEntryLines("ADDRESS     : ", "DESCRIPTION : ", EntryOf(category).addressPrefix, record);
  SetForeground(14);
  WriteLine();
  WriteText("Press Any Key To Continue Search");
  WriteLine();
  WriteText("Press ESC To Return To Menu...");
  WriteLine();
  WriteLine();
  WriteLine();
}

std::string ReadSearchText() {
  ShowCursor();
  ShowScreen(SearchPromptScreen);
  SetForeground(15);
  SetBackground(1);
  MoveCursor(59, 9);
  WriteText("(Case Sensitive)");
  WriteLine();
  MoveCursor(6, 10);
  std::string text = ReadLine();
  HideCursor();
  return text;
}

void ShowResultsScreen(Category category) {
  ShowScreen(SearchResultsScreen);
  SetForeground(15);
  SetBackground(0);
  if (std::string_view title = kResultsTitles[IndexOf(category)]; !title.empty()) {
    MoveCursor(kTitleColumn, kTitleRow);
    WriteText(title);
    WriteLine();
  }
  MoveCursor(38, 3);
  WriteText(kVersionText);
  WriteLine();
}

constexpr Byte kEsc = 27;

}  // namespace

constexpr ScreenImage SearchResultsScreen = ListScreenImage(Attribute(9, 0), kEmailResultsTitle, kTitleColumn);

void SearchForAddress(Category category) {
  // Another copy of the program never rebuilds the data file meanwhile.
  AddressBookLock lock;
  lock.Hold(LockMode::Shared);
  std::string_view dataFile = EntryOf(category).dataFile;
  if (!FileExists(dataFile)) {
    ShowNoDataScreen();
    return;
  }
  std::string text = ReadSearchText();

  RecordFile data;
  data.OpenExisting(dataFile);
  ShowResultsScreen(category);
  SetWindow(ListWindow.left, ListWindow.top, ListWindow.right, ListWindow.bottom);

  // Read before the end is tested: a data file always holds a record.
  const SearchText wanted(text);
  bool left = false;
  do {
    // Only the entry found is copied out of the read-ahead.
    if (RecordView candidate = data.ReadRecordInPlace(); wanted.OccursIn(candidate)) {
      WriteHit(category, AddressRecord(candidate));
      left = ReadKey() == kEsc;
    }
  } while (!left && !data.AtEnd());

  if (!left) {
    SetForeground(14);
    SetBackground(0);
    WriteText("Finished.");
    WriteLine();
    ReadKey();
  }
  data.Close();
  SetWindow(1, 1, kScreenColumns, kScreenRows);
}

}  // namespace orbilex
