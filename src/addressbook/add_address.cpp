#include "addressbook/add_address.h"

#include <array>
#include <string>

#include "addressbook/address_file.h"
#include "addressbook/displays.h"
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

// Copies every entry of the data file into a fresh scratch file.
void CopyOut(std::string_view dataFile) {
  RecordFile data;
  RecordFile scratch;
  data.OpenExisting(dataFile);
  scratch.Create(ScratchFile);
  CopyRecords(data, scratch);
  data.Close();
  scratch.Close();
}

}  // namespace

void AddAddress(Category category) {
  const CategoryEntry& entry = EntryOf(category);
  const AddForm& form = AddFormTable[IndexOf(category)];

  if (form.indicatorAtStart == IndicatorAtStart::BeforeTheTest) ShowWorkingIndicator();
  if (FileExists(entry.dataFile)) {
    if (form.indicatorAtStart == IndicatorAtStart::ForTheCopyOutOnly) ShowWorkingIndicator();
    CopyOut(entry.dataFile);
    HideWorkingIndicator();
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
  if (!address.empty()) data.WriteRecord(AddressRecord::Make(address, description));

  if (form.indicatorForCopyBack == IndicatorForCopyBack::Always) ShowWorkingIndicator();
  if (FileExists(form.scratchName)) {
    if (form.indicatorForCopyBack == IndicatorForCopyBack::WhenScratchExists) ShowWorkingIndicator();
    RecordFile scratch;
    scratch.OpenExisting(form.scratchName);
    CopyRecords(scratch, data);
    scratch.Close();
    data.Close();
    EraseFile(form.scratchName);
  } else {
    data.Close();
  }
  RemoveIfEmpty(entry.dataFile);
  HideWorkingIndicator();
}

}  // namespace orbilex
