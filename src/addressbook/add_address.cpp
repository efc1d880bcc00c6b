#include "addressbook/add_address.h"

#include <string>

#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "support/ascii_case.h"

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

// Takes the lock for file work, with the WorkingIndicator already shown
// or not; a recovery told meanwhile leaves the indicator as it was.
void HoldForAdd(AddressBookLock& lock, bool indicatorShown) {
  OnScreen screen(indicatorShown);
  if (HoldAddressBooks(lock, LockMode::Exclusive, screen) && indicatorShown) ShowWorkingIndicator();
}

// Before the form: whatever a stopped change left is put back, and the data
// file is tested as a change will use it, with the WorkingIndicator up as
// the category's form has it. True when the category has entries. The
// lock goes with the file work: no other copy waits on the form.
bool CheckBeforeTheForm(Category category) {
  const std::string_view dataFile = StorageOf(category).dataFile;
  const AddForm& form = ScreenOf(category).add;
  const bool indicatorFirst = form.indicatorAtStart == IndicatorAtStart::BeforeTheTest;
  if (indicatorFirst) ShowWorkingIndicator();
  AddressBookLock lock;
  HoldForAdd(lock, indicatorFirst);
  const bool hadEntries = FileExists(dataFile);
  if (hadEntries && form.indicatorAtStart == IndicatorAtStart::ForTheEntriesOnly) ShowWorkingIndicator();
  CheckDataFile(dataFile);
  if (hadEntries) HideWorkingIndicator();
  return hadEntries;
}

constexpr std::string_view kHttpsPrefix = "https://";

// The typed address without the category's prefix, where it was typed or
// pasted with it in front (as a browser copies a link): the prefix is
// written in front of every address, and once is enough. False for an
// https link typed into the WWW form, which holds http:// links only.
bool TakeTypedPrefix(const CategoryStorage& storage, std::string& address) {
  const std::string_view prefix = storage.addressPrefix;
  if (!prefix.empty() && StartsWithIgnoringAsciiCase(address, prefix)) {
    address.erase(0, prefix.size());
    return true;
  }
  return storage.category != Category::Www || !StartsWithIgnoringAsciiCase(address, kHttpsPrefix);
}

// The Add form: the address after its prefix, then, if one was typed, the
// description. An E-Mail address without "@", and an https link typed
// into the WWW form, are refused with a message and count as none.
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
  } else if (!TakeTypedPrefix(storage, address)) {
    MessageBox(kHttpsLinkTyped);
    address.clear();
  }
  return AddressRecord::Make(address, description);
}

// Puts the new entry in front of the category as it stands now, whatever
// another copy stored or deleted while the form was shown.
void Store(Category category, bool hadEntries, const AddressRecord& newEntry) {
  const AddForm& form = ScreenOf(category).add;
  const bool indicatorShown = form.indicatorForStoring == IndicatorForStoring::Always ||
                              (form.indicatorForStoring == IndicatorForStoring::WhenThereWereEntries && hadEntries);
  if (indicatorShown) ShowWorkingIndicator();
  if (newEntry.Address().empty()) return;
  AddressBookLock lock;
  HoldForAdd(lock, indicatorShown);
  AddInFront(category, newEntry);
}

}  // namespace

void AddAddress(Category category) {
  const bool hadEntries = CheckBeforeTheForm(category);
  Store(category, hadEntries, ReadNewEntry(StorageOf(category)));
  HideWorkingIndicator();
}

}  // namespace orbilex
