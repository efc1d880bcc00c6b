#include "addressbook/delete_address.h"

#include <array>
#include <string>

#include "addressbook/address_book_lock.h"
#include "addressbook/address_file.h"
#include "addressbook/displays.h"
#include "addressbook/owner_marker.h"
#include "addressbook/rebuild_recovery.h"
#include "addressbook/scratch_copy.h"
#include "console/field_input.h"
#include "console/text_screen.h"

namespace orbilex {

constexpr ScreenImage DeleteScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 8, 80, 10, 1);
  c.Text(3, 9, "ENTER ADDRESS TO ERASE:", Attribute(15, 1));
  return c.Image();
}();

namespace {

// The prefix is written from column 27 of row 9; the key is typed after it.
constexpr int kPromptColumn = 27;
constexpr int kPromptRow = 9;

struct DeleteField {
  int typedFrom;  // the column of the key's first character
  int limit;      // the most characters the key may have
};

// Per category, in the order of Category. The fields are shorter than those
// of the Add form, so the longest stored addresses cannot be typed here.
constexpr std::array<DeleteField, 4> kDeleteFields = {{
    {27, 50},  // E-Mail: no prefix, the field ends at column 76
    {33, 46},  // FTP: after "ftp://", the field reaches column 78
    {36, 41},  // TELNET: after "telnet://"
    {34, 43},  // WWW: after "http://"
}};

constexpr bool FieldsFollowTheirPrefixes() {
  for (Category category : kAllCategories) {
    const DeleteField& field = kDeleteFields[IndexOf(category)];
    if (field.typedFrom != kPromptColumn + static_cast<int>(EntryOf(category).addressPrefix.size())) return false;
    if (field.typedFrom + field.limit - 1 > kScreenColumns) return false;
  }
  return true;
}
static_assert(FieldsFollowTheirPrefixes());

// Copies every entry of the data file into the scratch file, so that the
// data file can be rebuilt from it after the key is typed.
void CopyOut(Category category, RebuildMarker& marker) {
  ShowWorkingIndicator();
  marker.Begin(category, RebuildOperation::Delete, true);
  CopyToScratch(EntryOf(category).dataFile);
  marker.Enter(RebuildPhase::Rebuilding);
  HideWorkingIndicator();
}

std::string ReadKeyAddress(Category category) {
  ShowCursor();
  ShowScreen(DeleteScreen);
  MoveCursor(kPromptColumn, kPromptRow);
  SetForeground(14);
  SetBackground(1);
  WriteText(EntryOf(category).addressPrefix);
  std::string key = ReadField(kDeleteFields[IndexOf(category)].limit);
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
  std::string_view dataFile = EntryOf(category).dataFile;
  // No other copy of the program touches the files until Delete is over,
  // and whatever a stopped rebuild left is put back before this one begins.
  AddressBookLock lock;
  lock.Hold(LockMode::Exclusive);
  RecoverInterruptedRebuild();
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
