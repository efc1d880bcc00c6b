// A printer report through the system's print service, against a scheduler
// of the test's own with a raw queue and a queue with a driver, each of
// which hands its output back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "addressbook/print_address_list.h"
#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "support/cp437_glyphs.h"
#include "support/printer_device.h"
#include "testkit/console_fixture.h"
#include "testkit/pdf_text.h"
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
  explicit PrintThroughCupsTest(testkit::QueueSettings settings = {}) : scheduler(settings) {}

  void SetUp() override {
    ConsoleTest::SetUp();
    SetPrinterDevice(nullptr);  // the program's own printer
    std::string bytes;
    for (auto [address, description] :
         {std::pair{"first.example/a", "one"}, {"second.example/b", "two"},
          {"caf\x82.example/m\x81nchen", "Caf\x82 M\x81ller, Stra\xe1" "e 5 \xc4 \xab \x9c"}}) {
      const AddressRecord record = AddressRecord::Make(address, description);
      const auto& stored = record.Stored();
      bytes.append(reinterpret_cast<const char*>(stored.data()), stored.size());
    }
    testkit::WriteFileBytes("orblex.003", bytes);
  }

  // Starts the scheduler, writes the WWW report to its file, then prints it:
  // fileReport is the file's bytes, output what the queue's device got.
  void ReportToFileThenToPrinter(std::string& fileReport, std::string& output) {
    std::string problem;
    ASSERT_TRUE(scheduler.Start(problem)) << problem;
    backend.Key('F');
    PrintAddressList(Category::Www);
    fileReport = ReadFileBytes("WWWEB.TXT");
    backend.Key('P');
    PrintAddressList(Category::Www);
    std::vector<std::string> jobs = scheduler.WaitForOutput(1);
    ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
    output = jobs[0];
  }

  testkit::TempDirectory folder;
  testkit::PrintScheduler scheduler;
};

// The lines of a report, split at its line ends.
std::vector<std::string> ReportLines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(report.substr(start, end - start));
  lines.push_back(report.substr(start));
  return lines;
}

class PrintThroughCupsToADriverTest : public PrintThroughCupsTest {
 protected:
  PrintThroughCupsToADriverTest() : PrintThroughCupsTest({.defaultKind = testkit::QueueKind::Driver}) {}
};

TEST_F(PrintThroughCupsToADriverTest, QueueWithADriverPrintsTheFileReportsLinesRulesAndAccents) {
  std::string fileReport, pdf;
  ASSERT_NO_FATAL_FAILURE(ReportToFileThenToPrinter(fileReport, pdf));
  ASSERT_NE(fileReport.find("DESCRIPTION      : Caf\x82 M\x81ller"), std::string::npos);
  EXPECT_EQ(scheduler.JobFormats(), std::vector<std::string>{"orbilex-pdf text/plain"});
  EXPECT_EQ(scheduler.Documents(), std::vector<std::string>{Cp437TextToUtf8("\r\n" + fileReport)});

  std::vector<std::string> expected;
  for (const std::string& line : ReportLines(fileReport)) expected.push_back(Cp437TextToUtf8(line));
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "\u2500";
  EXPECT_EQ(expected.front(), rule);
  EXPECT_EQ(expected.back(), rule);
  EXPECT_NE(std::find(expected.begin(), expected.end(),
                      "DESCRIPTION      : Caf\u00e9 M\u00fcller, Stra\u00dfe 5 \u2500 \u00bd \u00a3"),
            expected.end());
  std::vector<std::string> printed;
  std::string problem;
  ASSERT_TRUE(testkit::ReadPdfText(pdf, printed, problem)) << problem;
  EXPECT_EQ(printed, expected);  // from the first line on: the probe's line end is blank paper
  EXPECT_EQ(backend.Shown().cells.AttributeAt(69, 25), 0);  // indicator hidden, no message
}

TEST_F(PrintThroughCupsTest, QueueReceivesTheProbeThenExactlyTheFileReport) {
  std::string fileReport, output;
  ASSERT_NO_FATAL_FAILURE(ReportToFileThenToPrinter(fileReport, output));
  ASSERT_NE(fileReport.find("INTERNET ADDRESS : http://second.example/b\r\n"), std::string::npos);
  EXPECT_EQ(output, "\r\n" + fileReport);  // code page 437, byte for byte
  EXPECT_EQ(scheduler.JobFormats(), std::vector<std::string>{"orbilex-test application/vnd.cups-raw"});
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
