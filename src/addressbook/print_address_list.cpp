#include "addressbook/print_address_list.h"

#include <string_view>

#include "addressbook/address_report.h"
#include "addressbook/book_access.h"
#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/key_codes.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "support/ascii_case.h"
#include "records/category_storage.h"
#include "support/dos_file.h"
#include "support/failure.h"
#include "support/printer_device.h"
#include "support/text_file.h"

namespace orbilex {

constexpr ScreenImage PrintChoiceScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(25, 8, 60, 11, 1);
  c.Text(29, 9, "WOULD YOU PREFER TO PRINT TO", Attribute(15, 1));
  c.Text(33, 10, "(P)rinter of (F)ile", Attribute(15, 1));
  return c.Image();
}();

namespace {

constexpr std::string_view kPrinterNotReady = "PRINTER NOT FOUND OR NOT READY";


// The data file, opened before the choice; a failure of its open stops the
// program once a report is chosen.
struct OpenDataFile {
  RecordFile file;
  Failure opened;
};

void FileReport(Category category, OpenDataFile& data) {
  ShowWorkingIndicator();
  // A data file that could not be opened leaves an existing report
  // untouched.
  IoCheck(std::move(data.opened));
  RecordFile& dataFile = data.file;
  TextFile report;
  IoCheck(report.Create(ScreenOf(category).reportFile));
  WriteAddressReport(category, dataFile, report);
  IoCheck(report.Close());
  HideWorkingIndicator();
}

void ShowPrinterNotReady() {
  ShowScreen(NoDataScreen);
  MoveCursor(25, 9);
  SetForeground(14);
  SetBackground(4);
  WriteText(kPrinterNotReady);  // covers the whole text line of the image
  WriteLine();
}

void PrinterReport(Category category, OpenDataFile& data) {
  ShowWorkingIndicator();  // stays while the printer is tried
  IoCheck(std::move(data.opened));
  RecordFile& dataFile = data.file;
  // The probe: one line end. Its failure, whatever the code, means the
  // printer is not there or not ready; the code is taken here, not checked.
  if (ThePrinter().Write("\r\n")) {
    ShowPrinterNotReady();
    dataFile.Close();
    ReadKey();
    return;
  }
  PrintAddressReport(category, dataFile);
  IoCheck(ThePrinter().EndReport());
  HideWorkingIndicator();
}

}  // namespace

void PrintAddressList(Category category) {
  // What a stopped change left is back in its category first. The data file
  // is opened before the choice, and the lock goes with that: the report is
  // of the category as it was then, whatever another copy changes while
  // the choice waits or the printer prints.
  OpenDataFile data;
  {
    AddressBookLock lock;
    OnScreen screen;
    HoldAddressBooks(lock, LockMode::Shared, screen);
    if (!FileExists(StorageOf(category).dataFile)) {
      ShowNoDataScreen();
      return;
    }
    data.opened = data.file.Open(StorageOf(category).dataFile);
  }
  for (;;) {
    ShowScreen(PrintChoiceScreen);
    Byte code = ReadKey();
    if (AsciiUpper(code) == 'F') return FileReport(category, data);
    if (AsciiUpper(code) == 'P') return PrinterReport(category, data);
    if (code == kEsc) return;
    // Any other code, the first of an extended key among them, asks again.
  }
}

}  // namespace orbilex
