#include "addressbook/add_address.h"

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

constexpr ScreenImage AddScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(2, 9, 80, 12, 1);
  c.Text(3, 10, "INTERNET ADDRESS :", Attribute(15, 1));
  c.Text(3, 11, "DESCRIPTION      :", Attribute(15, 1));
  return c.Image();
}();

namespace {

// When the WorkingIndicator goes up before the old entries are copied out.
enum class IndicatorAtStart {
  BeforeTheTest,      // before the data file is even tested
  ForTheCopyOutOnly,  // only when there is a data file to copy
};

// Whether it goes up again while the old entries are copied back.
enum class IndicatorForCopyBack {
  Never,
  Always,             // also when there is nothing to copy back
  WhenScratchExists,
};

struct AddForm {
  int addressLimit;
  bool addressNeedsAt;
  IndicatorAtStart indicatorAtStart;
  IndicatorForCopyBack indicatorForCopyBack;
  // The spelling under which the copy back tests for the scratch file.
  std::string_view scratchName;
};

// Indexed by Category. Every address field ends at column 76, after the
// prefix written from column 22; every description takes 55 characters.
constexpr std::array<AddForm, 4> AddFormTable = {{
    {55, true, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::Never, "orblex.$$$"},
    {49, false, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::Always, ScratchFile},
    {46, false, IndicatorAtStart::BeforeTheTest, IndicatorForCopyBack::WhenScratchExists, ScratchFile},
    {48, false, IndicatorAtStart::ForTheCopyOutOnly, IndicatorForCopyBack::WhenScratchExists, ScratchFile},
}};

constexpr int kDescriptionLimit = 55;
constexpr int kFieldColumn = 22;
constexpr int kAddressRow = 10;
constexpr int kDescriptionRow = 11;

}  // namespace

void AddAddress(Category category) {
  const CategoryEntry& entry = EntryOf(category);
  const AddForm& form = AddFormTable[IndexOf(category)];

  const bool indicatorFirst = form.indicatorAtStart == IndicatorAtStart::BeforeTheTest;
  if (indicatorFirst) ShowWorkingIndicator();
  // No other copy of the program touches the files until Add is over, and
  // whatever a stopped rebuild left is put back before this one begins.
  AddressBookLock lock;
  lock.Hold(LockMode::Exclusive, indicatorFirst);
  if (RecoverInterruptedRebuild() && indicatorFirst) ShowWorkingIndicator();

  RebuildMarker marker;
  const bool hadEntries = FileExists(entry.dataFile);
  if (hadEntries) {
    if (form.indicatorAtStart == IndicatorAtStart::ForTheCopyOutOnly) ShowWorkingIndicator();
    marker.Begin(category, RebuildOperation::Add, true);
    CopyToScratch(entry.dataFile);
    marker.Enter(RebuildPhase::Rebuilding);
    HideWorkingIndicator();
  } else {
    marker.Begin(category, RebuildOperation::Add, false);
  }

  // From here until the copy back the entries are only in the scratch file.
  RecordFile data;
  data.Create(entry.dataFile);
  ShowCursor();
  ShowScreen(AddScreen);

  SetForeground(14);
  SetBackground(1);
  MoveCursor(kFieldColumn, kAddressRow);
  WriteText(entry.addressPrefix);
  std::string address = ReadField(form.addressLimit);
  MoveCursor(kFieldColumn, kDescriptionRow);
  std::string description;
  if (!address.empty()) description = ReadField(kDescriptionLimit);
  HideCursor();

  if (form.addressNeedsAt && !address.empty() && address.find('@') == std::string::npos) {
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
  if (FileExists(form.scratchName)) {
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
  RemoveIfEmpty(entry.dataFile);
  marker.Remove();
  HideWorkingIndicator();
}

}  // namespace orbilex
