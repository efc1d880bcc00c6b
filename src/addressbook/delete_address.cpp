#include "addressbook/delete_address.h"

#include <string>

#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"

namespace orbilex {

constexpr ScreenImage DeleteScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 8, 80, 10, 1);
  c.Text(3, 9, "ENTER ADDRESS TO ERASE:", Attribute(15, 1));
  return c.Image();
}();

namespace {

constexpr int kPromptRow = 9;

// Copies every entry of the data file into the scratch file, so that the
// data file can be rebuilt from it after the key is typed.
void CopyOut(Category category, RebuildMarker& marker) {
  ShowWorkingIndicator();
  marker.Begin(category, RebuildOperation::Delete, true);
  CopyToScratch(StorageOf(category).dataFile);
  marker.Enter(RebuildPhase::Rebuilding);
  HideWorkingIndicator();
}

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

// Writes every entry of the scratch file whose address is not identical to
// the key back into the emptied data file, in order, and makes the result
// durable: from then on the deletion stands. Both files stay open.
void FilterBack(RecordFile& scratch, RecordFile& data, std::string_view dataFile, std::string_view key,
                RebuildMarker& marker) {
  ShowWorkingIndicator();
  scratch.OpenExisting(ScratchFile);
  data.Create(dataFile);
  AddressRecord record;
  do {
    scratch.ReadRecord(record);
    if (record.Address() != key) data.WriteRecord(record);
  } while (!scratch.AtEnd());
  data.Sync();
  marker.Enter(RebuildPhase::Filtered);
}

}  // namespace

void DeleteAddress(Category category) {
  std::string_view dataFile = StorageOf(category).dataFile;
  // No other copy of the program touches the files until Delete is over,
  // and whatever a stopped rebuild left is put back before this one begins.
  AddressBookLock lock;
  OnScreen screen;
  HoldAddressBooks(lock, LockMode::Exclusive, screen);
  if (!FileExists(dataFile)) {
    ShowNoDataScreen();
  } else {
    RebuildMarker marker;
    CopyOut(category, marker);
    std::string key = ReadKeyAddress(category);

    RecordFile scratch;
    RecordFile data;
    FilterBack(scratch, data, dataFile, key, marker);
    HideWorkingIndicator();
    // Stored addresses are never empty, so an empty key removes nothing.
    MessageBox(data.RecordCount() < scratch.RecordCount() ? kAddressDeleted : kAddressNotFound);

    ShowWorkingIndicator();
    scratch.Close();
    data.Close();
    EraseFile(ScratchFile);
    RemoveIfEmpty(dataFile);
    marker.Remove();
  }
  HideWorkingIndicator();
}

}  // namespace orbilex
