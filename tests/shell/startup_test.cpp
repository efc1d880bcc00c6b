/*
 * Runs the whole program, from title to exit code, on a headless screen with scripted keys and a
 * printer that counts its calls. Keys and snapshots are queued first, because RunOrbilex returns
 * only when the program has ended; the tests then compare the exit code, the saved screens, the
 * last screen and the printer's counts. They cover a normal run, a printer that fails to open, and
 * Ctrl-Break on the title and in a menu.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "shell/title_screens.h"
#include "support/failure.h"
#include "support/printer_device.h"
#include "testkit/menu_probe.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::PointerItem;
using testkit::RowText;

constexpr Byte kEnter = 13;
constexpr Byte kEsc = 27;

// Stands in for the printer: records what start-up and a stop do with it.
class RecordingPrinter : public PrinterDevice {
 public:
  explicit RecordingPrinter(FailureCode openResult = kNoFailure) : openResult_(openResult) {}
  // Counts the call before giving the result, so a failed open is counted too.
  Failure Open() override {
    ++opens;
    return Failure{openResult_};
  }
  Failure Write(std::string_view) override { return {}; }
  Failure EndReport() override { return {}; }
  // The count tells the ways of ending apart: 0 after a normal exit, 1 after a failed open or a
  // Ctrl-Break.
  void AbandonReport() override { ++abandons; }
  int opens = 0;
  int abandons = 0;

 private:
  FailureCode openResult_;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrinterDevice(&printer);
  }
  // A test may have put a local printer in place of the member, and that one is gone by now.
  void TearDown() override { SetPrinterDevice(nullptr); }
  // Queues a copy of the screen at this point of the script. Nothing is in shots until RunOrbilex
  // plays it, so the place of the call among the keys decides which screen is kept.
  void Snap() {
    backend.Then([this] { shots.push_back(backend.Shown()); });
  }
  HeadlessBackend backend;
  RecordingPrinter printer;
  std::vector<DisplayState> shots;
};

TEST_F(StartupTest, TitleThenMenuThenFarewell) {
  Snap();
  backend.Key('x');
  backend.Keys("5").Key(kEnter);
  EXPECT_EQ(RunOrbilex(backend), 0);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.abandons, 0);

  // The title waits for its key with the version over "1.0".
  ASSERT_EQ(shots.size(), 1u);
  const DisplayState& title = shots[0];
  ScreenImage expectedTitle = TitleScreen;
  // Only the character byte of the cell changes, turning the image's 1.0 into 1.5; its colours
  // must stay those of the image.
  expectedTitle.bytes[CellOffset(41, 9)] = '5';
  EXPECT_EQ(title.cells, expectedTitle);
  EXPECT_EQ(RowText(title.cells, 9, 39, 41), "1.5");
  EXPECT_FALSE(title.cursorVisible);
  EXPECT_EQ(title.cursorColumn, 1);
  EXPECT_EQ(title.cursorRow, 10);

  // The farewell stays, with a visible cursor below it in light grey on black.
  const DisplayState& end = backend.Shown();
  EXPECT_EQ(end.cells, FarewellScreen);
  EXPECT_TRUE(end.cursorVisible);
  EXPECT_EQ(end.cursorColumn, 1);
  EXPECT_EQ(end.cursorRow, 15);
  EXPECT_EQ(CurrentAttribute(), 7);
}

// The title reads one code. A plain key is used up by it, so even digit 3 leaves the pointer on
// item 1. An extended key leaves its second code for the menu: 80 moves from 1 to 2, 72 wraps from
// 1 to 5, and 59 moves nothing.
TEST_F(StartupTest, AnyKeyEndsTheTitleAndAnExtendedKeyMovesTheMainMenu) {
  struct Case {
    const char* name;
    Byte character, scan;
    int item;
  };
  const Case cases[] = {
      {"Esc", kEsc, 0, 1},          {"Enter", kEnter, 0, 1},  {"digit 3", '3', 0, 1},
      {"Down arrow", 0, 80, 2},     {"Right arrow", 0, 77, 2}, {"Up arrow", 0, 72, 5},
      {"Left arrow", 0, 75, 5},     {"F1", 0, 59, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shots.clear();
    // A fresh backend drops the played script and the old screen; it must come before the keys and
    // the snapshot are queued.
    backend = HeadlessBackend();
    c.scan != 0 ? backend.Extended(c.scan) : backend.Key(c.character);
    Snap();
    // The digit goes straight to item 5 wherever the case left the pointer, so the same two keys
    // end them all.
    backend.Key('5').Key(kEnter);
    EXPECT_EQ(RunOrbilex(backend), 0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(RowText(shots[0].cells, 6, 33, 45), "[ MAIN MENU ]");
    EXPECT_EQ(PointerItem(shots[0].cells), c.item);
  }
}

TEST_F(StartupTest, AFailedPrinterOpenStopsTheProgramOnTheTitle) {
  RecordingPrinter failing{4};
  SetPrinterDevice(&failing);
  backend.Key(kEnter);
  EXPECT_EQ(RunOrbilex(backend), 4);
  // The scripted Enter is never asked for, as the stop comes before the title waits.
  EXPECT_EQ(backend.KeysWaitedFor(), 0);
  EXPECT_EQ(failing.abandons, 1);
  const DisplayState& shown = backend.Shown();
  // The stop line stands where the version would have been written, in its
  // colours, over the rest of the title box.
  std::string line = RowText(shown.cells, 9, 39, 69);
  // Columns 39 to 69 are 31 cells, the exact length of the line. Code 4 shows as three digits, and
  // the address may be any hexadecimal one.
  EXPECT_TRUE(std::regex_match(line, std::regex("Runtime error 004 at [0-9A-F]{4}:[0-9A-F]{4}\\."))) << line;
  EXPECT_EQ(RowText(shown.cells, 8, 35, 45), "The Orbilex");
  for (int column = 39; column <= 69; ++column) EXPECT_EQ(shown.cells.AttributeAt(column, 9), Attribute(15, 1));
  EXPECT_EQ(shown.cursorColumn, 1);
  EXPECT_EQ(shown.cursorRow, 10);
  EXPECT_FALSE(shown.cursorVisible);
}

TEST_F(StartupTest, CtrlBreakOnTheTitleEndsWith255) {
  backend.Break().Key('5').Key(kEnter);
  EXPECT_EQ(RunOrbilex(backend), 255);
  EXPECT_EQ(printer.abandons, 1);
  const DisplayState& shown = backend.Shown();
  // The title waits with its cursor at column 1 of row 10, which is where the break is echoed.
  EXPECT_EQ(RowText(shown.cells, 10, 1, 3), "^C ");
  EXPECT_EQ(shown.cells.AttributeAt(1, 10), Attribute(15, 1));
  EXPECT_EQ(shown.cells.AttributeAt(2, 10), Attribute(15, 1));
  EXPECT_EQ(RowText(shown.cells, 9, 39, 41), "1.5");
  EXPECT_FALSE(shown.cursorVisible);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(StartupTest, CtrlBreakInAMenuSkipsTheFarewell) {
  // Enter ends the title, then 2 and Enter open the FTP menu, where the break comes.
  backend.Key(kEnter).Keys("2").Key(kEnter).Break();
  EXPECT_EQ(RunOrbilex(backend), 255);
  // The menu's heading still stands, so no farewell was drawn over it.
  EXPECT_EQ(RowText(backend.Shown().cells, 6, 31, 47), "[ FTP SITE MENU ]");
  // Written at the cursor, just after the pointer, in the pointer's colours.
  EXPECT_EQ(RowText(backend.Shown().cells, 8, 28, 32), ">^C. ");
  EXPECT_EQ(backend.Shown().cells.AttributeAt(30, 8), Attribute(14, 4));
}

}  // namespace
}  // namespace orbilex
