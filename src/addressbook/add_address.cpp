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

}  // namespace

void AddAddress(Category category) {
  const CategoryStorage& storage = StorageOf(category);
  const AddForm& form = ScreenOf(category).add;

  const bool indicatorFirst = form.indicatorAtStart == IndicatorAtStart::BeforeTheTest;
  if (indicatorFirst) ShowWorkingIndicator();
  // No other copy of the program touches the files until Add is over, and
  // whatever a stopped rebuild left is put back before this one begins.
  AddressBookLock lock;
  if (HoldAddressBooks(lock, LockMode::Exclusive, indicatorFirst) && indicatorFirst) ShowWorkingIndicator();

  RebuildMarker marker;
  const bool hadEntries = FileExists(storage.dataFile);
  if (hadEntries) {
    if (form.indicatorAtStart == IndicatorAtStart::ForTheCopyOutOnly) ShowWorkingIndicator();
    marker.Begin(category, RebuildOperation::Add, true);
    CopyToScratch(storage.dataFile);
    marker.Enter(RebuildPhase::Rebuilding);
    HideWorkingIndicator();
  } else {
    marker.Begin(category, RebuildOperation::Add, false);
  }

  // From here until the copy back the entries are only in the scratch file.
  RecordFile data;
  data.Create(storage.dataFile);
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
  if (!address.empty()) {
    const AddressRecord newEntry = AddressRecord::Make(address, description);
    // From here a stop finishes the Add rather than undoing it.
    marker.EnterAddingEntry(newEntry);
    data.WriteRecord(newEntry);
  }

  if (form.indicatorForCopyBack == IndicatorForCopyBack::Always) ShowWorkingIndicator();
  // Only the scratch file this Add made is copied back: a file of that name
  // that appeared while the form was shown, when the category was empty,
  // is nobody's entries of this category.
  if (hadEntries && FileExists(form.scratchName)) {
    if (form.indicatorForCopyBack == IndicatorForCopyBack::WhenScratchExists) ShowWorkingIndicator();
    RecordFile scratch;
    scratch.OpenExisting(form.scratchName);
    CopyRecords(scratch, data);
    scratch.Close();
    // The scratch file goes only once the rebuilt data file is on disk.
    data.Sync();
    data.Close();
    EraseFile(form.scratchName);
  } else {
    data.Sync();
    data.Close();
  }
  RemoveIfEmpty(storage.dataFile);
  marker.Remove();
  HideWorkingIndicator();
}

}  // namespace orbilex
