#include "addressbook/view_address_list.h"

#include <array>

#include "addressbook/address_book_lock.h"
#include "addressbook/address_file.h"
#include "addressbook/displays.h"
#include "addressbook/list_window.h"
#include "console/text_screen.h"
#include "support/version.h"

namespace orbilex {

constexpr ScreenImage AddressListScreen =
    ListScreenImage(Attribute(13, 0), "E-Mail Database Address List", 27);

namespace {

// Indexed by Category. The E-Mail list keeps the image's own title.
constexpr std::array<std::string_view, 4> ListTitleTable = {
    "",
    "  FTP Database Address List  ",
    "  TELNET Database Address List ",
    "  WWW Database Address List  ",
};

constexpr int kEntriesPerPage = 3;
constexpr Byte kEscape = 27;

void WriteHeading(Category category) {
  SetForeground(15);
  SetBackground(0);
  MoveCursor(38, 3);
  WriteText(kVersionText);
  WriteLine();
  std::string_view title = ListTitleTable[IndexOf(category)];
  if (!title.empty()) {
    MoveCursor(26, 4);
    WriteText(title);
    WriteLine();
  }
}

void WriteEntry(std::string_view prefix, const AddressRecord& record) {
  WriteEntryLines("ADDRESS: ", "DESCRIPTION: ", prefix, record);
  SetForeground(14);
  WriteLine();
  WriteLine();
}

// Up to three entries, then the prompt; the window is never cleared, so the
// previous page scrolls out as this one is written.
void WritePage(RecordFile& data, std::string_view prefix) {
  AddressRecord record;
  for (int slot = 1; slot <= kEntriesPerPage; ++slot) {
    if (data.AtEnd()) continue;
    data.ReadRecord(record);
    WriteEntry(prefix, record);
  }
  WriteText("Press Spacebar For More Entries");
  WriteLine();
  WriteText("Press ESC To Return To Menu...");
  WriteLine();
  WriteLine();
  WriteLine();
}

}  // namespace

void ViewAddressList(Category category) {
  // Another copy of the program never rebuilds the data file meanwhile.
  AddressBookLock lock;
  lock.Hold(LockMode::Shared);
  const CategoryEntry& entry = EntryOf(category);
  if (!FileExists(entry.dataFile)) {
    ShowNoDataScreen();
    return;
  }

  ShowScreen(AddressListScreen);
  WriteHeading(category);
  RecordFile data;
  data.OpenExisting(entry.dataFile);
  SetWindow(ListWindow.left, ListWindow.top, ListWindow.right, ListWindow.bottom);

  // Every key but Esc goes on: to the next page, or to "Finished." when no
  // entry is left.
  for (;;) {
    WritePage(data, entry.addressPrefix);
    if (ReadKey() == kEscape) break;
    if (data.AtEnd()) {
      WriteText("Finished.");
      WriteLine();
      ReadKey();
      break;
    }
  }

  SetWindow(1, 1, kScreenColumns, kScreenRows);
  data.Close();
}

}  // namespace orbilex
