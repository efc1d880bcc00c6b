// The print-service printer against a real scheduler of the test's own.
#include "support/cups_printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/cp437_glyphs.h"
#include "testkit/pdf_text.h"
#include "testkit/print_scheduler.h"

namespace orbilex {
namespace {

using testkit::PrintScheduler;
using testkit::QueueKind;
using testkit::QueueSettings;

// What JobFormats gives for one job: a word that differs between the queues, a space, then the
// document's MIME type.
constexpr const char* kRawJob = "orbilex-test application/vnd.cups-raw";
constexpr const char* kTextJob = "orbilex-pdf text/plain";

// The zero byte comes first, so the result has to travel as a std::string with its length; as a C
// string it would be empty. The counter is an int because a byte could never reach 256.
std::string EveryByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// A macro and not a function, because a failed ASSERT_TRUE returns from the function it stands in:
// here it ends the test itself, with the scheduler's problem as the message. The do-while makes it
// one statement.
#define START_SCHEDULER(scheduler)                              \
  do {                                                          \
    std::string problem;                                        \
    ASSERT_TRUE((scheduler).Start(problem)) << problem;         \
  } while (false)

TEST(CupsPrinterTest, EachReportIsOneRawJobReceivedByteForByte) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Open().code, 0);

  // Every byte value, a lone line feed and a would-be PostScript start among
  // them: a raw job passes them all on unchanged.
  const std::string first = "\r\n" + EveryByte() + "%!PS\n\x1a" + std::string(5000, '\xc4');
  // These four writes must add up to first exactly: 2 + 256 + 6 + 5000 = 5264 bytes. A change to
  // one piece has to be made in both places.
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  ASSERT_EQ(printer->Write(EveryByte()).code, 0);
  ASSERT_EQ(printer->Write("%!PS\n\x1a").code, 0);
  ASSERT_EQ(printer->Write(std::string(5000, '\xc4')).code, 0);
  ASSERT_EQ(printer->EndReport().code, 0);

  // The same printer object goes on after EndReport without another Open, and the next write
  // begins a job of its own.
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  ASSERT_EQ(printer->Write("second").code, 0);
  ASSERT_EQ(printer->EndReport().code, 0);

  std::vector<std::string> jobs = scheduler.WaitForOutput(2);
  ASSERT_EQ(jobs.size(), 2u) << scheduler.Log();
  EXPECT_EQ(jobs[0], first);
  EXPECT_EQ(jobs[1], "\r\nsecond");
  EXPECT_EQ(scheduler.JobFormats(), (std::vector<std::string>{kRawJob, kRawJob}));
}

// A report in code page 437 whose rules, box and accents need converting:
// the rule of code 196, the corners and double rules 201 205 187, and
// "Café Müller, Straße" (130, 129, 225), sent in pieces as a report is.
const std::vector<std::string> kReportPieces = {
    "\r\n", std::string(80, '\xc4'), "\r\n", "  \xc9\xcd\xcd\xbb Caf\x82 M\x81ller, Stra\xe1" "e", "\r\n", "\r\n",
    "INTERNET ADDRESS : http://caf\x82.example/\x81" "ber", "\r\n", std::string(80, '\xc4')};
// One glyph is three bytes in UTF-8, so a rule of 80 takes 240 bytes in the converted document and
// 80 in the report as written.
const std::string kRule = "\u2500";

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Prints those pieces as one report; output is what the queue's device got.
void PrintTheReport(const PrintScheduler& scheduler, std::string& output) {
  // No Open here: the writes alone have to find the queue and start the job. A failed ASSERT
  // leaves only this helper, with output still empty, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  auto printer = NewCupsPrinter();
  for (const std::string& piece : kReportPieces) ASSERT_EQ(printer->Write(piece).code, 0);
  ASSERT_EQ(printer->EndReport().code, 0);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  output = jobs[0];
}

TEST(CupsPrinterTest, QueueWithADriverGetsUtf8TextAndPrintsItsRulesAndAccents) {
  PrintScheduler scheduler({.defaultKind = QueueKind::Driver});
  START_SCHEDULER(scheduler);
  std::string pdf;
  ASSERT_NO_FATAL_FAILURE(PrintTheReport(scheduler, pdf));
  EXPECT_EQ(scheduler.JobFormats(), std::vector<std::string>{kTextJob});
  // The document as sent: UTF-8, line ends as they were.
  const std::string rule = Repeated(kRule, 80);
  const std::string boxAndAccents = "  \u2554\u2550\u2550\u2557 Caf\u00e9 M\u00fcller, Stra\u00dfe";
  const std::string address = "INTERNET ADDRESS : http://caf\u00e9.example/\u00fcber";
  // Two results are checked: the document the printer sent, here, and the PDF the queue's driver
  // made of it, below.
  EXPECT_EQ(scheduler.Documents(),
            std::vector<std::string>{"\r\n" + rule + "\r\n" + boxAndAccents + "\r\n\r\n" + address + "\r\n" + rule});
  // The page as printed, from its first line on.
  std::vector<std::string> lines;
  std::string problem;
  ASSERT_TRUE(testkit::ReadPdfText(pdf, lines, problem)) << problem;
  // The empty entry is the blank line that the two line ends after the accents make.
  EXPECT_EQ(lines, (std::vector<std::string>{rule, boxAndAccents, "", address, rule}));
}

// Having a driver is not enough for conversion: when the queue's driver takes no text, the job
// goes out raw and the code-page bytes must arrive unconverted.
TEST(CupsPrinterTest, QueueWhoseDriverTakesNoTextGetsTheBytesAsTheyAre) {
  PrintScheduler scheduler({.defaultKind = QueueKind::ImageDriver});
  START_SCHEDULER(scheduler);
  std::string output;
  ASSERT_NO_FATAL_FAILURE(PrintTheReport(scheduler, output));
  std::string report;
  for (const std::string& piece : kReportPieces) report += piece;
  EXPECT_EQ(output, report);
  EXPECT_EQ(scheduler.JobFormats(), std::vector<std::string>{"orbilex-png application/vnd.cups-raw"});
}

TEST(CupsPrinterTest, TheUsersDefaultQueueSetWithLpoptionsIsTheOneUsed) {
  struct Case {
    QueueKind serverDefault;
    const char* userDefault;
    const char* job;
  };
  // In each case the user's default and the server's default are queues of different kinds, so a
  // printer that followed the server's default would send the wrong format both times.
  for (Case c : {Case{QueueKind::Raw, PrintScheduler::kDriverQueueName, kTextJob},
                 Case{QueueKind::Driver, PrintScheduler::kQueueName, kRawJob}}) {
    SCOPED_TRACE(c.userDefault);
    PrintScheduler scheduler({.defaultKind = c.serverDefault});
    START_SCHEDULER(scheduler);
    std::string command = std::string("lpoptions -d ") + c.userDefault + " >/dev/null";
    // The setting must be in place before the thread below starts, since the printer made there
    // has to find it.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The print-service library takes where the settings are from the
    // environment once in each thread: a fresh thread reads this
    // scheduler's, as a fresh program would.
    std::thread([] {
      // EXPECT and not ASSERT, because an ASSERT would leave only the lambda and the test would go
      // on regardless.
      auto printer = NewCupsPrinter();
      EXPECT_EQ(printer->Write("\r\n").code, 0);
      EXPECT_EQ(printer->Write("x\xc4").code, 0);
      EXPECT_EQ(printer->EndReport().code, 0);
    }).join();
    ASSERT_EQ(scheduler.WaitForOutput(1).size(), 1u) << scheduler.Log();
    EXPECT_EQ(scheduler.JobFormats(), std::vector<std::string>{c.job});
    // The comparison is of pointers, not of text. It works because job is set from kRawJob or
    // kTextJob itself; a case with its own string literal could take the wrong branch. The raw
    // queue keeps byte C4, the driver's queue gets U+2500.
    EXPECT_EQ(scheduler.Documents(),
              std::vector<std::string>{c.job == kRawJob ? "\r\nx\xc4" : "\r\nx" + kRule});
  }
}

TEST(CupsPrinterTest, EveryWriteReachesTheJobAtOnce) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  // The spooled data is looked at before the next write and before EndReport, so a printer that
  // kept text back in a buffer until the end of the report would fail here.
  EXPECT_EQ(scheduler.WaitForSpooled("\r\n"), "\r\n");
  ASSERT_EQ(printer->Write("abc").code, 0);
  EXPECT_EQ(scheduler.WaitForSpooled("\r\nabc"), "\r\nabc");
  ASSERT_EQ(printer->EndReport().code, 0);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  EXPECT_EQ(jobs[0], "\r\nabc");
}

TEST(CupsPrinterTest, ProbeFailsWithoutASchedulerAndWorksOnceOneRuns) {
  PrintScheduler scheduler;  // configured, not running
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Open().code, 0);  // tests nothing
  // Open succeeds without a scheduler, so the first write is where its absence must show.
  EXPECT_NE(printer->Write("\r\n").code, 0);
  EXPECT_EQ(printer->EndReport().code, 0);  // no job was started

  START_SCHEDULER(scheduler);
  // The same printer object is used again: a failed write must not leave it unusable. The line end
  // that failed above is not sent later, so the job holds just one.
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  ASSERT_EQ(printer->Write("after").code, 0);
  ASSERT_EQ(printer->EndReport().code, 0);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  EXPECT_EQ(jobs[0], "\r\nafter");
}

TEST(CupsPrinterTest, ProbeFailsWhenTheDefaultQueueCannotTakeAJob) {
  // Each case breaks one condition and keeps the other: a default queue that refuses jobs, then a
  // queue that accepts them but is not the default.
  for (QueueSettings settings : {QueueSettings{.accepting = false, .isDefault = true},
                                 QueueSettings{.accepting = true, .isDefault = false}}) {
    SCOPED_TRACE(settings.accepting ? "no default destination" : "queue refuses jobs");
    PrintScheduler scheduler(settings);
    START_SCHEDULER(scheduler);
    auto printer = NewCupsPrinter();
    // The failure must come at the first write, before report text is lost to a queue that cannot
    // take it.
    EXPECT_NE(printer->Write("\r\n").code, 0);
    EXPECT_EQ(scheduler.JobStates(), std::vector<int>{});  // no job left behind
  }
}

TEST(CupsPrinterTest, AbandonedReportIsCancelledAndNeverPrinted) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  ASSERT_EQ(printer->Write("half a report").code, 0);
  printer->AbandonReport();

  std::vector<int> states = scheduler.JobStates();
  ASSERT_EQ(states.size(), 1u) << scheduler.Log();
  // Either end state will do, as both mean that the job is over without having completed.
  EXPECT_TRUE(states[0] == IPP_JSTATE_CANCELED || states[0] == IPP_JSTATE_ABORTED) << states[0];
  // The state alone does not show that the device got nothing, so its output is checked as well.
  EXPECT_EQ(scheduler.Output(), std::vector<std::string>{});
}

TEST(CupsPrinterTest, LosingTheSchedulerAfterTheProbeIsAPrinterFailure) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  // This write has to succeed first, so that the scheduler goes away with a job under way and not
  // before one starts.
  ASSERT_EQ(printer->Write("\r\n").code, 0);
  scheduler.Stop();
  FailureCode code = printer->Write("the rest").code;
  // Both ends of the range count as printer failures; 0, which means success, falls outside it.
  EXPECT_GE(code, 150);
  EXPECT_LE(code, 162);
  printer->AbandonReport();  // returns although nobody answers
}

}  // namespace
}  // namespace orbilex
