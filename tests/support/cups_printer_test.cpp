// The print-service printer against a real scheduler of the test's own.
#include "support/cups_printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/print_scheduler.h"

namespace orbilex {
namespace {

using testkit::PrintScheduler;
using testkit::QueueSettings;

std::string EveryByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

#define START_SCHEDULER(scheduler)                              \
  do {                                                          \
    std::string problem;                                        \
    ASSERT_TRUE((scheduler).Start(problem)) << problem;         \
  } while (false)

TEST(CupsPrinterTest, EachReportIsOneRawJobReceivedByteForByte) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Open(), 0);

  // Every byte value, a lone line feed and a would-be PostScript start among
  // them: a raw job passes them all on unchanged.
  const std::string first = "\r\n" + EveryByte() + "%!PS\n\x1a" + std::string(5000, '\xc4');
  ASSERT_EQ(printer->Write("\r\n"), 0);
  ASSERT_EQ(printer->Write(EveryByte()), 0);
  ASSERT_EQ(printer->Write("%!PS\n\x1a"), 0);
  ASSERT_EQ(printer->Write(std::string(5000, '\xc4')), 0);
  ASSERT_EQ(printer->EndReport(), 0);

  ASSERT_EQ(printer->Write("\r\n"), 0);
  ASSERT_EQ(printer->Write("second"), 0);
  ASSERT_EQ(printer->EndReport(), 0);

  std::vector<std::string> jobs = scheduler.WaitForOutput(2);
  ASSERT_EQ(jobs.size(), 2u) << scheduler.Log();
  EXPECT_EQ(jobs[0], first);
  EXPECT_EQ(jobs[1], "\r\nsecond");
}

TEST(CupsPrinterTest, EveryWriteReachesTheJobAtOnce) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Write("\r\n"), 0);
  EXPECT_EQ(scheduler.WaitForSpooled("\r\n"), "\r\n");
  ASSERT_EQ(printer->Write("abc"), 0);
  EXPECT_EQ(scheduler.WaitForSpooled("\r\nabc"), "\r\nabc");
  ASSERT_EQ(printer->EndReport(), 0);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  EXPECT_EQ(jobs[0], "\r\nabc");
}

TEST(CupsPrinterTest, ProbeFailsWithoutASchedulerAndWorksOnceOneRuns) {
  PrintScheduler scheduler;  // configured, not running
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Open(), 0);  // tests nothing
  EXPECT_NE(printer->Write("\r\n"), 0);
  EXPECT_EQ(printer->EndReport(), 0);  // no job was started

  START_SCHEDULER(scheduler);
  ASSERT_EQ(printer->Write("\r\n"), 0);
  ASSERT_EQ(printer->Write("after"), 0);
  ASSERT_EQ(printer->EndReport(), 0);
  std::vector<std::string> jobs = scheduler.WaitForOutput(1);
  ASSERT_EQ(jobs.size(), 1u) << scheduler.Log();
  EXPECT_EQ(jobs[0], "\r\nafter");
}

TEST(CupsPrinterTest, ProbeFailsWhenTheDefaultQueueCannotTakeAJob) {
  for (QueueSettings settings : {QueueSettings{.accepting = false, .isDefault = true},
                                 QueueSettings{.accepting = true, .isDefault = false}}) {
    SCOPED_TRACE(settings.accepting ? "no default destination" : "queue refuses jobs");
    PrintScheduler scheduler(settings);
    START_SCHEDULER(scheduler);
    auto printer = NewCupsPrinter();
    EXPECT_NE(printer->Write("\r\n"), 0);
    EXPECT_EQ(scheduler.JobStates(), std::vector<int>{});  // no job left behind
  }
}

TEST(CupsPrinterTest, AbandonedReportIsCancelledAndNeverPrinted) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Write("\r\n"), 0);
  ASSERT_EQ(printer->Write("half a report"), 0);
  printer->AbandonReport();

  std::vector<int> states = scheduler.JobStates();
  ASSERT_EQ(states.size(), 1u) << scheduler.Log();
  EXPECT_TRUE(states[0] == IPP_JSTATE_CANCELED || states[0] == IPP_JSTATE_ABORTED) << states[0];
  EXPECT_EQ(scheduler.Output(), std::vector<std::string>{});
}

TEST(CupsPrinterTest, LosingTheSchedulerAfterTheProbeIsAPrinterFailure) {
  PrintScheduler scheduler;
  START_SCHEDULER(scheduler);
  auto printer = NewCupsPrinter();
  ASSERT_EQ(printer->Write("\r\n"), 0);
  scheduler.Stop();
  FailureCode code = printer->Write("the rest");
  EXPECT_GE(code, 150);
  EXPECT_LE(code, 162);
  printer->AbandonReport();  // returns although nobody answers
}

}  // namespace
}  // namespace orbilex
