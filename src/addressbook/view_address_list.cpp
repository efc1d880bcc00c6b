#include "addressbook/view_address_list.h"

#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "addressbook/list_window.h"
#include "console/key_codes.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "records/category_storage.h"

namespace orbilex {

// The E-Mail title stands one column further right in the image than the
// titles written over it, which begin with a blank.
constexpr int kImageTitleColumn = kListTitleColumn + 1;

constexpr ScreenImage AddressListScreen =
    ListScreenImage(Attribute(13, 0), kEmailListTitle, kImageTitleColumn);

namespace {

constexpr int kEntriesPerPage = 3;

void WriteHeading(Category category) {
  SetForeground(15);
  SetBackground(0);
  WriteListVersion();
  std::string_view title = ScreenOf(category).listTitle;
  if (!title.empty()) WriteListTitle(title);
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
  // What a stopped change left is back in its category first. The lock goes
  // once the data file is open: a change another copy makes meanwhile puts
  // a new file in its place, and the pages list the open one to its end.
  AddressBookLock lock;
  OnScreen screen;
  HoldAddressBooks(lock, LockMode::Shared, screen);
  const CategoryStorage& storage = StorageOf(category);
  if (!FileExists(storage.dataFile)) {
    ShowNoDataScreen();
    return;
  }

  ShowScreen(AddressListScreen);
  WriteHeading(category);
  RecordFile data;
  data.OpenExisting(storage.dataFile);
  lock.Release();
  SetWindow(ListWindow.left, ListWindow.top, ListWindow.right, ListWindow.bottom);

  // Every key but Esc goes on: to the next page, or to "Finished." when no
  // entry is left.
  for (;;) {
    WritePage(data, storage.addressPrefix);
    if (ReadKey() == kEsc) break;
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
