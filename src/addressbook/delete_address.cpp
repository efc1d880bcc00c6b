#include "addressbook/delete_address.h"

#include <string>

#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/data_file_rebuild.h"

namespace orbilex {

constexpr ScreenImage DeleteScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 8, 80, 10, 1);
  c.Text(3, 9, "ENTER ADDRESS TO ERASE:", Attribute(15, 1));
  return c.Image();
}();

namespace {

constexpr int kPromptRow = 9;

std::string ReadKeyAddress(Category category) {
  ShowCursor();
  ShowScreen(DeleteScreen);
  MoveCursor(kDeletePromptColumn, kPromptRow);
  SetForeground(14);
  SetBackground(1);
  WriteText(StorageOf(category).addressPrefix);
  std::string key = ReadField(ScreenOf(category).deleteField.limit);
  HideCursor();
  return key;
}

// Removes the entries of the key from the category as it stands now,
// whatever another copy stored or deleted while the field was shown; true
// when any went. Stored addresses are never empty, so an empty key removes
// nothing, and touches no file.
bool Remove(std::string_view dataFile, const std::string& key) {
  if (key.empty()) return false;
  AddressBookLock lock;
  OnScreen screen(true);
  if (HoldAddressBooks(lock, LockMode::Exclusive, screen)) ShowWorkingIndicator();
  return RemoveAddress(dataFile, key) > 0;
}

}  // namespace

void DeleteAddress(Category category) {
  std::string_view dataFile = StorageOf(category).dataFile;
  {
    // Whatever a stopped change left is put back first, and the data file
    // is tested as the change will use it. The lock goes with the file
    // work: no other copy waits on the field.
    AddressBookLock lock;
    OnScreen screen;
    HoldAddressBooks(lock, LockMode::Exclusive, screen);
    if (!FileExists(dataFile)) {
      ShowNoDataScreen();
      HideWorkingIndicator();
      return;
    }
    ShowWorkingIndicator();
    CheckDataFile(dataFile);
    HideWorkingIndicator();
  }
  const std::string key = ReadKeyAddress(category);
  ShowWorkingIndicator();
  const bool removed = Remove(dataFile, key);
  HideWorkingIndicator();
  MessageBox(removed ? kAddressDeleted : kAddressNotFound);
  HideWorkingIndicator();
}

}  // namespace orbilex
