// A printer report through the system's print service, against a scheduler
// of the test's own with a raw queue that hands its bytes back.
#include <gtest/gtest.h>

#include <string>

#include "records/address_file.h"
#include "addressbook/print_address_list.h"
#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "support/printer_device.h"
#include "testkit/console_fixture.h"
#include "testkit/print_scheduler.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::PathExists;
using testkit::ReadFileBytes;
using testkit::RowText;

class PrintThroughCupsTest : public testkit::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetPrinterDevice(nullptr);  // the program's own printer
    std::string bytes;
    for (auto [address, description] : {std::pair{"first.example/a", "one"}, {"second.example/b", "two"}}) {
      const AddressRecord record = AddressRecord::Make(address, description);
      const auto& stored = record.Stored();
      bytes.append(reinterpret_cast<const char*>(stored.data()), stored.size());
    }
    testkit::WriteFileBytes("orblex.003", bytes);
  }

  testkit::TempDirectory folder;
  testkit::PrintScheduler scheduler;
};

TEST_F(PrintThroughCupsTest, QueueReceivesTheProbeThenExactlyTheFileReport) {
  std::string problem;
  ASSERT_TRUE(scheduler.Start(problem)) << problem;
  backend.Key('F');
  PrintAddressList(Category::Www);
  const std::string fileReport = ReadFileBytes("WWWEB.TXT");
  ASSERT_NE(fileReport.find("INTERNET ADDRESS : http://second.example/b\r\n"), std::string::npos);

  backend.Key('P');
  PrintAddressList(Category::Www);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  EXPECT_EQ(jobs[0], "\r\n" + fileReport);
  EXPECT_EQ(backend.Shown().cells.AttributeAt(69, 25), 0);  // indicator hidden, no message
  EXPECT_EQ(RowText(backend.Shown().cells, 9, 29, 56), "WOULD YOU PREFER TO PRINT TO");
}

TEST_F(PrintThroughCupsTest, WithoutASchedulerThePrinterIsNotReady) {
  backend.Key('P').Key(' ');
  PrintAddressList(Category::Www);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_EQ(RowText(backend.Shown().cells, 9, 25, 54), "PRINTER NOT FOUND OR NOT READY");
  EXPECT_FALSE(PathExists("WWWEB.TXT"));
  EXPECT_EQ(scheduler.Output(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orbilex
