// Start-up puts back what a stopped Add or Delete left, after the printer
// is opened and before the title screen, and tells the user first.
#include <gtest/gtest.h>

#include <string>

#include "records/address_file.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "shell/startup.h"
#include "shell/title_screens.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "support/printer_device.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::ReadFileBytes;
using testkit::RowText;
using testkit::WriteFileBytes;

// Its Open returns the code given to the constructor, so a test chooses whether start-up gets past
// the printer. Every Write fails with kDriveNotReady.
class NeverReadyPrinter : public PrinterDevice {
 public:
  explicit NeverReadyPrinter(FailureCode openResult) : openResult_(openResult) {}
  Failure Open() override { return Failure{openResult_}; }
  Failure Write(std::string_view) override { return Failure{kDriveNotReady}; }
  Failure EndReport() override { return {}; }
  void AbandonReport() override {}

 private:
  FailureCode openResult_;
};

// Gives the whole stored record as a string, so that joining several results with + makes the
// exact bytes of a file holding those records in that order.
std::string Record(std::string_view address) {
  const AddressRecord record = AddressRecord::Make(address, "kept");
  return std::string(record.Stored().begin(), record.Stored().end());
}

// The marker says an Add to the Ftp category was under way; the phase alone is left to the caller.
std::string Marker(RebuildPhase phase) {
  const OwnerMarkerBytes bytes = EncodeOwnerMarker({Category::Ftp, RebuildOperation::Add, phase, true, std::nullopt, 1, std::nullopt});
  return std::string(bytes.begin(), bytes.end());
}

class StartupRecoveryTest : public ::testing::Test {
 protected:
  // The printers are locals of the test bodies and are destroyed before this runs, so the pointer
  // is cleared lest a later test reach one.
  void TearDown() override { SetPrinterDevice(nullptr); }
  testkit::TempDirectory directory;
  HeadlessBackend backend;
};

TEST_F(StartupRecoveryTest, TheEntriesAreBackBeforeTheTitleAndTheUserIsTold) {
  NeverReadyPrinter printer(kNoFailure);
  SetPrinterDevice(&printer);
  // Both records are in the scratch file only, and orblex.001 is empty: whatever it holds
  // afterwards came from the recovery.
  WriteFileBytes("ORBLEX.$$$", Record("ftp.one") + Record("ftp.two"));
  WriteFileBytes("ORBLEX.OWN", Marker(RebuildPhase::Rebuilding));
  WriteFileBytes("orblex.001", "");
  std::string message, dataAtMessage, titleRow;
  // Runs in the script ahead of the first key, while the message is still up. Reading the file
  // here, not after the run, shows that the entries are back by the time the user is told.
  backend.Then([&] {
    message = RowText(Display().cells, 11, 25, 56);
    dataAtMessage = ReadFileBytes("orblex.001");
  });
  // The first space answers the message and the second the title; 5 and Enter then leave the main
  // menu.
  backend.Key(' ');
  backend.Then([&] { titleRow = RowText(Display().cells, 8, 35, 45); });
  backend.Key(' ').Keys("5\r");

  EXPECT_EQ(RunOrbilex(backend), 0);

  EXPECT_EQ(message, "? ENTRIES RESTORED AFTER A STOP?");
  EXPECT_EQ(dataAtMessage, Record("ftp.one") + Record("ftp.two"));
  EXPECT_EQ(titleRow, "The Orbilex");
  EXPECT_FALSE(testkit::PathExists("ORBLEX.$$$"));
  EXPECT_FALSE(testkit::PathExists("ORBLEX.OWN"));
}

TEST_F(StartupRecoveryTest, AScratchFileOfUnknownOwnerIsKeptUnderANewName) {
  NeverReadyPrinter printer(kNoFailure);
  SetPrinterDevice(&printer);
  // With no ORBLEX.OWN beside it, nothing names the category these records belong to, so they are
  // expected under a new name, byte for byte, and in no data file.
  WriteFileBytes("ORBLEX.$$$", Record("ftp.one"));
  std::string message;
  backend.Then([&] { message = RowText(Display().cells, 11, 26, 55); }).Key(' ').Key(' ').Keys("5\r");
  EXPECT_EQ(RunOrbilex(backend), 0);
  EXPECT_EQ(message, "  ENTRIES KEPT IN ORBLEX.K00  ");
  EXPECT_EQ(ReadFileBytes("ORBLEX.K00"), Record("ftp.one"));
  EXPECT_FALSE(testkit::PathExists("ORBLEX.$$$"));
}

// A printer that could not be opened stops the program at the title, as
// before; the files wait for the next start.
TEST_F(StartupRecoveryTest, APendingPrinterFailureStopsFirstAndTouchesNoFile) {
  NeverReadyPrinter printer(kNoFreeHandle);
  SetPrinterDevice(&printer);
  WriteFileBytes("ORBLEX.$$$", Record("ftp.one"));
  EXPECT_EQ(RunOrbilex(backend), kNoFreeHandle);
  // No key is scripted, and none was waited for: the run ended before either the recovery message
  // or the title could ask for one.
  EXPECT_EQ(backend.KeysWaitedFor(), 0);
  EXPECT_EQ(ReadFileBytes("ORBLEX.$$$"), Record("ftp.one"));
  EXPECT_FALSE(testkit::PathExists("ORBLEX.K00"));
}

}  // namespace
}  // namespace orbilex
