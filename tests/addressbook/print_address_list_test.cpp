/*
 * Runs PrintAddressList on records stored in a temporary folder, with scripted keys and a printer
 * that records what it is sent, and checks the report bytes, the display and the files opened. A
 * test stores its entries, queues the keys and only then makes the call, because the operation
 * takes its answers from that script. The layout is spelled out once, for a single entry; later
 * tests take a file report as the expected bytes and compare the printer's output or a cut-off
 * report with it. Cases that must stop the program go through ExitCodeOf, after which the exit
 * code and what is left behind are examined.
 */
#include "addressbook/print_address_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/address_file.h"
#include "addressbook/displays.h"
#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "support/failure.h"
#include "support/printer_device.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"
#include "testkit/watched_file_system.h"

namespace orbilex {
namespace {

using testkit::PathExists;
using testkit::ReadFileBytes;
using testkit::RowText;
using testkit::ScreenText;
using testkit::WriteFileBytes;

using Entry = std::pair<std::string, std::string>;  // address, description

// One byte per column, so a rule is 80 bytes and 82 with its line end; the size and offset checks
// below count on that.
const std::string kRule(80, '\xC4');

std::string Spaces(int count) { return std::string(count, ' '); }

// A printer that keeps what it is sent; its probe, a later write or the end
// of the report can be made to fail.
class RecordingPrinter : public PrinterDevice {
 public:
  // Opening succeeds whatever the test sets, so a printer that is not ready has to show itself in
  // the probe, the first Write.
  Failure Open() override { return {}; }
  Failure Write(std::string_view bytes) override {
    // The hook runs before the count goes up, so it sees writes == 0 during the probe.
    if (onWrite) onWrite();
    ++writes;
    // A failing write is counted but its bytes are not kept, so received holds only what was
    // accepted. With failingWrite at 0 no write fails, since writes is at least 1 here.
    if (writes == failingWrite) return Failure{failure};
    received.append(bytes);
    return {};
  }
  Failure EndReport() override {
    // Counted even when it fails, so a test can tell a report that failed at its end from one that
    // never got there.
    ++ends;
    return Failure{endFailure};
  }
  void AbandonReport() override { ++abandons; }

  std::string received;
  int writes = 0;
  int ends = 0;
  int abandons = 0;
  int failingWrite = 0;  // 1 is the probe
  // Returned by the write that failingWrite picks; both must be set, because kNoFailure would let
  // that write pass as a success while dropping its bytes.
  FailureCode failure = kNoFailure;
  FailureCode endFailure = kNoFailure;
  std::function<void()> onWrite;
};

// Replaces the category's data file with the entries as stored records, laid end to end in the
// given order. Anything in extra follows the last whole record: "partial" leaves seven bytes
// there, which a reader meets as a short record.
void StoreEntries(Category category, const std::vector<Entry>& entries, std::string extra = {}) {
  std::string bytes;
  for (const Entry& e : entries) {
    const AddressRecord record = AddressRecord::Make(e.first, e.second);
    const auto& stored = record.Stored();
    bytes.append(reinterpret_cast<const char*>(stored.data()), stored.size());
  }
  WriteFileBytes(StorageOf(category).dataFile, bytes + extra);
}

// Entries of many lengths, enough for a report of several 64 KiB blocks.
std::vector<Entry> ManyEntries(int count) {
  std::vector<Entry> entries;
  // Address tails run from 0 to 49 letters and descriptions from 0 to 49 in steps of 7, so pieces
  // fall at changing offsets against the block and unit boundaries. For i = 9 the tail is nine p's
  // and the description is 63 % 56 = 7 times 'j'.
  for (int i = 0; i < count; ++i)
    entries.emplace_back("host" + std::to_string(i) + ".example/" + std::string(i % 50, 'p'),
                         std::string(i * 7 % 56, static_cast<char>('a' + i % 26)));
  return entries;
}

// What follows the last entry's description line.
const std::string kClosing = "\r\n\r\n" + kRule + "\r\n" + Spaces(18) + "Thank You For Using The Orbilex v1.5\r\n" + kRule;

class PrintAddressListTest : public testkit::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The device is installed by address, so a test resets it by assigning a new RecordingPrinter
    // to the member, which keeps the installed pointer valid.
    SetPrinterDevice(&printer);
  }
  // Takes the device out while the printer member still exists, so no pointer to a destroyed
  // printer stays installed.
  void TearDown() override { SetPrinterDevice(nullptr); }

  // Each key is waited for with the choice image on the display.
  void ChooseWith(std::initializer_list<KeyStroke> keys) {
    for (KeyStroke key : keys) {
      backend.Then([this] { EXPECT_EQ(backend.Shown().cells, PrintChoiceScreen) << ScreenText(backend.Shown().cells); });
      // A character of 0 marks an extended key, for which the scan code is sent instead: {0, 80}
      // is the Down arrow.
      if (key.character == 0)
        backend.Extended(key.scan);
      else
        backend.Key(key.character);
    }
  }

  // The bytes of a file report of the category as it stands.
  std::string FileReportOf(Category category) {
    // The key is queued first because the call below waits for it. The entries must already be
    // stored, or the operation would show the no-data screen and write no report.
    backend.Key('F');
    PrintAddressList(category);
    return ReadFileBytes(ScreenOf(category).reportFile);
  }

  std::string Shown() const { return ScreenText(backend.Shown().cells); }

  testkit::TempDirectory folder;
  RecordingPrinter printer;
};

TEST_F(PrintAddressListTest, ChoiceScreenIsABluePanelWithItsShadow) {
  const ScreenImage& s = PrintChoiceScreen;
  EXPECT_EQ(testkit::TextPicture(s, 23, 7, 61, 13),
            "                                       \n"
            "                                       \n"
            " #    WOULD YOU PREFER TO PRINT TO     \n"
            " #        (P)rinter of (F)ile          \n"
            " #                                     \n"
            " ####################################  \n"
            "                                       \n");
  // The panel covers columns 25 to 60 of rows 8 to 11. Its shadow lies one column to the left and
  // one row down: column 24 in rows 9 to 11, and columns 24 to 59 of row 12.
  EXPECT_EQ(testkit::AttributePicture(s, 23, 7, 61, 13, {{0x0F, '.'}, {0x1F, 'B'}, {0x01, 's'}}),
            ".......................................\n"
            "..BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.\n"
            ".sBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.\n"
            ".sBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.\n"
            ".sBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.\n"
            ".ssssssssssssssssssssssssssssssssssss..\n"
            ".......................................\n");
  // The box is the panel and shadow together, so nothing else may be marked anywhere on the
  // screen.
  EXPECT_EQ(testkit::MarkedCellsOutside(s, 24, 8, 60, 12), 0);
}

TEST_F(PrintAddressListTest, FileReportIsTheLayoutByteForByte) {
  StoreEntries(Category::Www, {{"a", "b"}});
  std::string report = FileReportOf(Category::Www);
  EXPECT_EQ(report, kRule + "\r\n" +
                        Spaces(29) + "The Orbilex \r\n" +
                        Spaces(37) + "v1.5\r\n" +
                        Spaces(33) + "By Pellworth\r\n" +
                        kRule + "\r\n\r\n" +
                        "INTERNET ADDRESS : http://a\r\n"
                        "DESCRIPTION      : b\r\n" +
                        "\r\n\r\n" +
                        kRule + "\r\n" +
                        Spaces(18) + "Thank You For Using The Orbilex v1.5\r\n" +
                        kRule);
  // 299 bytes of heading, 29 + 22 for the two entry lines, and 222 for the closing, which begins
  // with the two empty lines.
  EXPECT_EQ(report.size(), 572u);
}

TEST_F(PrintAddressListTest, ReportSizeFollowsTheCategoryAndTheRecordCount) {
  struct Case {
    Category category;
    int records;
    std::size_t size;
  };
  for (Case c : {Case{Category::Www, 1, 572}, Case{Category::Email, 1, 565}, Case{Category::Ftp, 1, 571},
                 Case{Category::Telnet, 1, 574}, Case{Category::Www, 2, 627}, Case{Category::Www, 5, 792}}) {
    SCOPED_TRACE(std::string(ScreenOf(c.category).reportFile) + " with " + std::to_string(c.records));
    StoreEntries(c.category, std::vector<Entry>(c.records, {"a", "b"}));
    std::string report = FileReportOf(c.category);
    EXPECT_EQ(report.size(), c.size);
    // The final rule ends the report: no line end, no end-of-file byte.
    EXPECT_EQ(report.substr(report.size() - 82), "\r\n" + kRule);
  }
}

TEST_F(PrintAddressListTest, EntriesAreReportedInStoredOrderExactlyAsStored) {
  const std::string longAddress(70, 'w');
  // 55 characters ending in a different one, so a description cut by even one character would be
  // noticed.
  const std::string longDescription = std::string(54, 'd') + "!";
  StoreEntries(Category::Www, {{longAddress, longDescription}, {"second.example", ""}});
  std::string report = FileReportOf(Category::Www);
  std::string first = "INTERNET ADDRESS : http://" + longAddress + "\r\n";
  EXPECT_EQ(first.size(), 96u + 2);  // one unbroken line longer than the screen
  // Searched for as one unbroken piece, from the heading's rule to the closing one, so the order,
  // the spacing and the bare label of an empty description are all checked together.
  EXPECT_NE(report.find(kRule + "\r\n\r\n" + first + "DESCRIPTION      : " + longDescription + "\r\n\r\n\r\n" +
                        "INTERNET ADDRESS : http://second.example\r\n" + "DESCRIPTION      : \r\n\r\n\r\n" + kRule),
            std::string::npos)
      << report;

  StoreEntries(Category::Email, {{"someone@example.org", "mail"}});
  EXPECT_NE(FileReportOf(Category::Email).find("\r\nINTERNET ADDRESS : someone@example.org\r\n"), std::string::npos);
}

TEST_F(PrintAddressListTest, FileReportReplacesTheReportOfAnySpelling) {
  StoreEntries(Category::Www, {{"a", "b"}});
  const std::string expected = FileReportOf(Category::Www);
  ASSERT_EQ(expected.size(), 572u);
  // Leaves the report under the lower-case name only, so the runs below must find it by a name
  // that differs in case.
  ASSERT_EQ(::rename("WWWEB.TXT", "wwweb.txt"), 0);
  // Longer than the 572-byte report, so old bytes would remain at the end if the file were
  // overwritten without being emptied.
  WriteFileBytes("wwweb.txt", std::string(2000, 'x'));
  for (int run = 0; run < 2; ++run) {
    backend.Key('F');
    PrintAddressList(Category::Www);
    EXPECT_EQ(ReadFileBytes("wwweb.txt"), expected);  // replaced, never appended to
    EXPECT_FALSE(PathExists("WWWEB.TXT"));
  }
}

TEST_F(PrintAddressListTest, FileReportShowsTheWorkingIndicatorAndReturns) {
  StoreEntries(Category::Ftp, {{"a", "b"}});
  // Created after the entries are stored, so that the list of opened files starts with the
  // operation's own.
  testkit::WatchedFileSystem files;
  ChooseWith({{'f', 0}});
  PrintAddressList(Category::Ftp);
  // Written in yellow before the work, in black on black after it.
  EXPECT_EQ(RowText(backend.Shown().cells, 25, 69, 78), "Working...");
  for (int column = 69; column <= 78; ++column) EXPECT_EQ(backend.Shown().cells.AttributeAt(column, 25), 0);
  EXPECT_EQ(files.Opened(), (std::vector<std::string>{"orblex.001", "FTPSITES.TXT"}));
  EXPECT_EQ(files.OpenDescriptors(), 0u);
  EXPECT_EQ(files.WriteSizes("FTPSITES.TXT"), (std::vector<std::size_t>{571}));  // one block at the close
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(PrintAddressListTest, ALargeFileReportGoesInBlocksOf64KiBWithThePrintersBytes) {
  StoreEntries(Category::Www, ManyEntries(2000));
  testkit::WatchedFileSystem files;
  const std::string report = FileReportOf(Category::Www);
  constexpr std::size_t kBlock = 64 * 1024;
  ASSERT_GT(report.size(), 3 * kBlock);
  // The expected writes are as many full blocks as fit, then the remainder, which goes out when
  // the file is closed.
  std::vector<std::size_t> blocks(report.size() / kBlock, kBlock);
  blocks.push_back(report.size() % kBlock);
  EXPECT_EQ(files.WriteSizes("WWWEB.TXT"), blocks);

  // The printer gets each piece as one write of its own, which no block
  // boundary cuts.
  ChooseWith({{'P', 0}});
  PrintAddressList(Category::Www);
  // The extra line end in front is the printer's probe, which a file report does not have.
  EXPECT_EQ(printer.received, "\r\n" + report);
  EXPECT_TRUE(report.ends_with(kClosing));
}

// Whatever stops a report, its file holds the whole 128-byte units of what
// was written before, as it would with each unit written when it filled.
TEST_F(PrintAddressListTest, AStoppedLargeReportKeepsTheWholeUnitsWrittenBeforeTheStop) {
  const std::vector<Entry> entries = ManyEntries(1500);
  StoreEntries(Category::Www, entries);
  const std::string report = FileReportOf(Category::Www);
  ASSERT_TRUE(report.ends_with(kClosing));
  // Rounds down to whole 128-byte units: 100000 becomes 781 * 128 = 99968.
  auto units = [](std::size_t bytes) { return bytes / 128 * 128; };

  struct Case {
    const char* name;
    std::function<void(testkit::WatchedFileSystem&)> arrange;
    int exitCode;
    std::size_t kept;
  };
  // The first limit lies between 65536 and 131072, inside the second block. The second is one byte
  // short of the report, so only the last write fails. In the third, the reader stops at the
  // partial record before any of the closing is written, so the text ends with the last
  // description line.
  const Case cases[] = {
      {"disk full within the second block", [](auto& files) { files.FailWritesAfter("WWWEB.TXT", 100000, ENOSPC); },
       101, units(100000)},
      {"disk full at the close",
       [&](auto& files) { files.FailWritesAfter("WWWEB.TXT", report.size() - 1, ENOSPC); }, 101,
       units(report.size() - 1)},
      {"short record after the last whole one", [&](auto&) { StoreEntries(Category::Www, entries, "partial"); },
       100, units(report.size() - kClosing.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, so a report left by the case before cannot pass for this
    // one's.
    testkit::TempDirectory caseFolder;
    StoreEntries(Category::Www, entries);
    testkit::WatchedFileSystem files;
    c.arrange(files);
    backend.Key('F');
    EXPECT_EQ(testkit::ExitCodeOf([] { PrintAddressList(Category::Www); }), c.exitCode);
    EXPECT_EQ(ReadFileBytes("WWWEB.TXT"), report.substr(0, c.kept));
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

TEST_F(PrintAddressListTest, ChoiceLoopActsOnFPAndEscInEitherCaseAndAsksAgainOtherwise) {
  enum Outcome { kFile, kPrinter, kNothing };
  struct Case {
    const char* name;
    std::initializer_list<KeyStroke> keys;
    Outcome outcome;
  };
  // For an extended key the second code is judged as if it were a typed character. Down arrow
  // sends 80, which is 'P', and so prints; Up arrow sends 72, which is 'H', and is asked again.
  // Codes 70, 102, 112 and 27 match 'F', 'f', 'p' and Esc in the same way.
  const Case cases[] = {
      {"F", {{'F', 0}}, kFile},
      {"f", {{'f', 0}}, kFile},
      {"P", {{'P', 0}}, kPrinter},
      {"p", {{'p', 0}}, kPrinter},
      {"Esc", {{27, 0}}, kNothing},
      {"others ask again", {{'x', 0}, {13, 0}, {'1', 0}, {' ', 0}, {'e', 0}, {'F', 0}}, kFile},
      {"Down arrow is P", {{0, 80}}, kPrinter},
      {"Up arrow asks again", {{0, 72}, {27, 0}}, kNothing},
      {"F1 asks again", {{0, 59}, {'p', 0}}, kPrinter},
      {"second code 70", {{0, 70}}, kFile},
      {"second code 102", {{0, 102}}, kFile},
      {"second code 112", {{0, 112}}, kPrinter},
      {"second code 27", {{0, 27}}, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDirectory caseFolder;
    StoreEntries(Category::Www, {{"a", "b"}});
    // Clears the counts and bytes of the case before; otherwise one printed report would make
    // every later case look printed.
    printer = RecordingPrinter{};
    testkit::WatchedFileSystem files;
    ChooseWith(c.keys);
    PrintAddressList(Category::Www);
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_EQ(PathExists("WWWEB.TXT"), c.outcome == kFile);
    EXPECT_EQ(printer.writes > 0, c.outcome == kPrinter);
    // The data file is opened before the choice, and nothing else is
    // opened when there is no report.
    if (c.outcome == kNothing) {
      EXPECT_EQ(files.Opened(), std::vector<std::string>{"orblex.003"});
    }
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

TEST_F(PrintAddressListTest, WithoutADataFileOnlyTheNoDataScreenAndOneKey) {
  testkit::WatchedFileSystem files;
  // The key is 'F' on purpose: were it taken as a choice, a report would follow, but here it only
  // dismisses the screen.
  backend.Then([this] { EXPECT_EQ(backend.Shown().cells, NoDataScreen); }).Key('F');
  PrintAddressList(Category::Telnet);
  EXPECT_EQ(backend.KeysWaitedFor(), 1);
  EXPECT_EQ(files.Opened(), std::vector<std::string>{});
  EXPECT_FALSE(PathExists("TELNET.TXT"));
  EXPECT_EQ(printer.writes, 0);
}

TEST_F(PrintAddressListTest, PrinterGetsTheProbeThenTheFileReportsBytes) {
  StoreEntries(Category::Www, {{"first.example", "one"}, {"second.example", "two"}});
  // Made before the hook is set and the watcher starts, so neither sees this run.
  std::string fileReport = FileReportOf(Category::Www);
  printer.onWrite = [this] {
    if (printer.writes == 0) {  // the probe: the data file is open, the indicator shows
      EXPECT_EQ(RowText(backend.Shown().cells, 25, 69, 78), "Working...");
      EXPECT_EQ(backend.Shown().cells.AttributeAt(69, 25), 14);
    }
  };
  testkit::WatchedFileSystem files;
  ChooseWith({{'P', 0}});
  PrintAddressList(Category::Www);
  EXPECT_EQ(printer.received, "\r\n" + fileReport);
  EXPECT_EQ(printer.ends, 1);
  EXPECT_EQ(printer.abandons, 0);
  // The printed report opens no report file, although the earlier run left one in the folder.
  EXPECT_EQ(files.Opened(), std::vector<std::string>{"orblex.003"});
  EXPECT_EQ(files.OpenDescriptors(), 0u);
  EXPECT_EQ(backend.Shown().cells.AttributeAt(69, 25), 0);  // indicator hidden
}

TEST_F(PrintAddressListTest, PrinterNotReadyShowsTheMessageAndSendsNothingMore) {
  // Whatever code the probe fails with, the result is the message and a normal return, unlike a
  // failure later in the report, which stops the program with its code.
  for (FailureCode probeFailure : {152, 2, 160}) {
    SCOPED_TRACE(probeFailure);
    testkit::TempDirectory caseFolder;
    StoreEntries(Category::Www, {{"a", "b"}});
    WriteFileBytes("WWWEB.TXT", "an earlier report");
    printer = RecordingPrinter{};
    printer.failingWrite = 1;
    printer.failure = probeFailure;
    testkit::WatchedFileSystem files;
    ChooseWith({{'p', 0}});
    backend.Then([&] {
      // The message over the no-data screen, the data file already closed.
      ScreenImage expected = NoDataScreen;
      for (int column = 25; column <= 54; ++column) {
        // A cell is two bytes, the character and then its attribute. The 30 letters of the message
        // fill columns 25 to 54 exactly.
        expected.bytes[CellOffset(column, 9)] = static_cast<Byte>("PRINTER NOT FOUND OR NOT READY"[column - 25]);
        expected.bytes[CellOffset(column, 9) + 1] = Attribute(14, 4);
      }
      EXPECT_EQ(backend.Shown().cells, expected) << Shown();
      EXPECT_EQ(RowText(backend.Shown().cells, 9, 21, 59), "    PRINTER NOT FOUND OR NOT READY     ");
      // Checked while the message is still up, so the data file must be closed before the key is
      // waited for, not merely by the return.
      EXPECT_EQ(files.OpenDescriptors(), 0u);
    });
    backend.Key('x');
    PrintAddressList(Category::Www);
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_EQ(printer.writes, 1);
    EXPECT_EQ(printer.ends, 0);
    // A failed probe must not fall back to a file report, nor touch the one already there.
    EXPECT_EQ(ReadFileBytes("WWWEB.TXT"), "an earlier report");
    EXPECT_EQ(files.Opened(), std::vector<std::string>{"orblex.003"});
  }
}

TEST_F(PrintAddressListTest, FailuresDuringAReportStopWithTheirCode) {
  StoreEntries(Category::Www, {{"a", "b"}});
  const std::string report = FileReportOf(Category::Www);
  const std::string printed = "\r\n" + report;
  // The first run of three line ends follows the only entry. Adding 2 keeps the description's own
  // line end and drops the two empty lines, which are not yet sent when the short record is met.
  const std::string firstEntryPrinted = printed.substr(0, printed.find("\r\n\r\n\r\n") + 2);

  struct Case {
    const char* name;
    char choice;
    std::function<void(RecordingPrinter&, testkit::WatchedFileSystem&)> arrange;
    int exitCode;
    std::optional<std::string> reportAfter;  // bytes of WWWEB.TXT afterwards; none: no such file
    std::string printerAfter;  // bytes the printer received
  };
  const std::string earlier = "an earlier report";
  auto earlierReport = [&] { WriteFileBytes("WWWEB.TXT", earlier); };
  auto readOnly = [](const char* name) { ::chmod(name, 0444); };
  // Kept sizes are whole 128-byte units: a limit of 300 leaves 256, one of 571 leaves 512, and a
  // short record after 350 bytes of text leaves 256. With a read-only data file the earlier report
  // survives, so that file must be opened before the report is emptied. The printer that fails on
  // its fourth write has taken the probe, the rule and the first title line: 2 + 82 + 43 bytes.
  const Case cases[] = {
      {"report name is a directory", 'F', [](auto&, auto&) { ::mkdir("WWWEB.TXT", 0755); }, 5, std::nullopt, ""},
      {"report file is read-only", 'F', [&](auto&, auto&) { earlierReport(); readOnly("WWWEB.TXT"); }, 5, earlier, ""},
      {"data file is read-only (file)", 'F', [&](auto&, auto&) { earlierReport(); readOnly("orblex.003"); }, 5,
       earlier, ""},
      {"data file is read-only (printer)", 'P', [&](auto&, auto&) { readOnly("orblex.003"); }, 5, std::nullopt,
       ""},
      {"disk full", 'F', [](auto&, auto& files) { files.FailWritesAfter("WWWEB.TXT", 300, ENOSPC); }, 101,
       report.substr(0, 256), ""},
      {"disk full at the close", 'F', [](auto&, auto& files) { files.FailWritesAfter("WWWEB.TXT", 571, ENOSPC); },
       101, report.substr(0, 512), ""},
      {"short record (file)", 'F', [](auto&, auto&) { StoreEntries(Category::Www, {{"a", "b"}}, "partial"); }, 100,
       report.substr(0, 256), ""},
      {"short record (printer)", 'P', [](auto&, auto&) { StoreEntries(Category::Www, {{"a", "b"}}, "partial"); },
       100, std::nullopt, firstEntryPrinted},
      {"printer out of paper", 'P', [](auto& p, auto&) { p.failingWrite = 4; p.failure = 159; }, 159,
       std::nullopt, printed.substr(0, 2 + 82 + 43)},
      {"printer fails at the end", 'P', [](auto& p, auto&) { p.endFailure = 160; }, 160, std::nullopt, printed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDirectory caseFolder;
    StoreEntries(Category::Www, {{"a", "b"}});
    printer = RecordingPrinter{};
    testkit::WatchedFileSystem files;
    // Runs after the entries are stored, so an arrangement can change the data file's mode or
    // replace the file with one that ends in a short record.
    c.arrange(printer, files);
    backend.Key(c.choice);
    EXPECT_EQ(testkit::ExitCodeOf([] { PrintAddressList(Category::Www); }), c.exitCode);
    char line[32];
    // The code is padded to three digits, so exit code 5 is looked for as 005.
    std::snprintf(line, sizeof line, "Runtime error %03d at ", c.exitCode);
    std::string screen = Shown();
    std::erase(screen, '\n');  // the line may wrap at the screen's edge
    EXPECT_NE(screen.find(line), std::string::npos) << Shown();
    if (c.reportAfter) {
      EXPECT_EQ(ReadFileBytes("WWWEB.TXT"), *c.reportAfter);
    } else {
      // Asks for a regular file, not just the name, because in the first case a directory of that
      // name is still there.
      EXPECT_FALSE(std::filesystem::is_regular_file("WWWEB.TXT"));
    }
    EXPECT_EQ(printer.received, c.printerAfter);
    // The end of the report is reached only when every piece was accepted, which among these cases
    // is the one where the end itself fails with 160.
    EXPECT_EQ(printer.ends, c.choice == 'P' && c.exitCode == 160 ? 1 : 0);
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

}  // namespace
}  // namespace orbilex
