#include "addressbook/search_for_address.h"

#include <string>

#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "addressbook/list_window.h"
#include "addressbook/search_text.h"
#include "console/field_input.h"
#include "console/key_codes.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "records/category_storage.h"

namespace orbilex {

constexpr ScreenImage SearchPromptScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 8, 80, 11, 1);
  c.Text(3, 9, "ENTER DESCRIPTION STRING TO SEARCH FOR", Attribute(15, 1));
  c.Text(3, 10, ">>", Attribute(15, 1));
  return c.Image();
}();

namespace {

// Writes one found entry into the list window.
void WriteHit(Category category, const AddressRecord& record) {
  SetBackground(0);
  WriteEntryLines("ADDRESS     : ", "DESCRIPTION : ", StorageOf(category).addressPrefix, record);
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
  if (std::string_view title = ScreenOf(category).resultsTitle; !title.empty()) {
    WriteListTitle(title);
  }
  WriteListVersion();
}

}  // namespace

constexpr ScreenImage SearchResultsScreen = ListScreenImage(Attribute(9, 0), kEmailResultsTitle, kListTitleColumn);

void SearchForAddress(Category category) {
  // What a stopped change left is back in its category first. The data file
  // is opened before the text is asked for, and the lock goes with that:
  // the search reads the category as it was then, whatever another copy
  // changes meanwhile. A file that cannot be opened stops the program once
  // the text is typed.
  std::string_view dataFile = StorageOf(category).dataFile;
  RecordFile data;
  Failure opened;
  {
    AddressBookLock lock;
    OnScreen screen;
    HoldAddressBooks(lock, LockMode::Shared, screen);
    if (!FileExists(dataFile)) {
      ShowNoDataScreen();
      return;
    }
    opened = data.Open(dataFile);
  }
  std::string text = ReadSearchText();

  IoCheck(std::move(opened));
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
