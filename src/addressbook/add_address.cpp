#include "addressbook/add_address.h"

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

constexpr ScreenImage AddScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 9, 80, 12, 1);
  c.Text(3, 10, "INTERNET ADDRESS :", Attribute(15, 1));
  c.Text(3, 11, "DESCRIPTION      :", Attribute(15, 1));
  return c.Image();
}();

namespace {

constexpr int kFieldColumn = 22;
constexpr int kAddressRow = 10;
constexpr int kDescriptionRow = 11;

// Takes the lock, with the WorkingIndicator up from the start where the
// category's form has it so.
void HoldForAdd(AddressBookLock& lock, const AddForm& form) {
  const bool indicatorFirst = form.indicatorAtStart == IndicatorAtStart::BeforeTheTest;
  if (indicatorFirst) ShowWorkingIndicator();
  // No other copy of the program touches the files until Add is over, and
  // whatever a stopped rebuild left is put back before this one begins.
  OnScreen screen(indicatorFirst);
  if (HoldAddressBooks(lock, LockMode::Exclusive, screen) && indicatorFirst) ShowWorkingIndicator();
}

// Copies the old entries out to the scratch file, where there are any;
// true when there were.
bool CopyOut(Category category, RebuildMarker& marker) {
  const std::string_view dataFile = StorageOf(category).dataFile;
  const bool hadEntries = FileExists(dataFile);
  if (hadEntries) {
    if (ScreenOf(category).add.indicatorAtStart == IndicatorAtStart::ForTheCopyOutOnly) ShowWorkingIndicator();
    marker.Begin(category, RebuildOperation::Add, true);
    CopyToScratch(dataFile);
    marker.Enter(RebuildPhase::Rebuilding);
    HideWorkingIndicator();
  } else {
    marker.Begin(category, RebuildOperation::Add, false);
  }
  return hadEntries;
}

// The Add form: the address after its prefix, then, if one was typed, the
// description. An E-Mail address without "@" is refused with a message and
// counts as none.
AddressRecord ReadNewEntry(const CategoryStorage& storage) {
  ShowCursor();
  ShowScreen(AddScreen);
  SetForeground(14);
  SetBackground(1);
  MoveCursor(kFieldColumn, kAddressRow);
  WriteText(storage.addressPrefix);
  std::string address = ReadField(storage.addressLimit);
  MoveCursor(kFieldColumn, kDescriptionRow);
  std::string description;
  if (!address.empty()) description = ReadField(kAddDescriptionLimit);
  HideCursor();
  if (storage.addressNeedsAt && !address.empty() && address.find('@') == std::string::npos) {
    MessageBox(kInvalidEmailAddress);
    address.clear();
  }
  return AddressRecord::Make(address, description);
}

// Copies the old entries back after the new one and makes the data file
// durable; the scratch file goes only once the rebuilt data file is on disk.
void CopyBack(const AddForm& form, bool hadEntries, RecordFile& data) {
  if (form.indicatorForCopyBack == IndicatorForCopyBack::Always) ShowWorkingIndicator();
  // Only the scratch file this Add made is copied back: a file of that name
  // that appeared while the form was shown, when the category was empty,
  // is nobody's entries of this category.
  const bool copyBack = hadEntries && FileExists(form.scratchName);
  if (copyBack) {
    if (form.indicatorForCopyBack == IndicatorForCopyBack::WhenScratchExists) ShowWorkingIndicator();
    RecordFile scratch;
    scratch.OpenExisting(form.scratchName);
    CopyRecords(scratch, data);
    scratch.Close();
  }
  data.Sync();
  data.Close();
  if (copyBack) EraseFile(form.scratchName);
}

}  // namespace

void AddAddress(Category category) {
  const CategoryStorage& storage = StorageOf(category);
  AddressBookLock lock;
  HoldForAdd(lock, ScreenOf(category).add);
  RebuildMarker marker;
  const bool hadEntries = CopyOut(category, marker);

  // From here until the copy back the entries are only in the scratch file.
  RecordFile data;
  data.Create(storage.dataFile);
  const AddressRecord newEntry = ReadNewEntry(storage);
  if (!newEntry.Address().empty()) {
    // From here a stop finishes the Add rather than undoing it.
    marker.EnterAddingEntry(newEntry);
    data.WriteRecord(newEntry);
  }
  CopyBack(ScreenOf(category).add, hadEntries, data);
  RemoveIfEmpty(storage.dataFile);
  marker.Remove();
  HideWorkingIndicator();
}

}  // namespace orbilex
