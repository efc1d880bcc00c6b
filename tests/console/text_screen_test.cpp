#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "console/headless_backend.h"
#include "support/failure.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::RowText;

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTextScreen(backend); }
  HeadlessBackend backend;
};

TEST_F(TextScreenTest, ColoursCombineIntoTheAttribute) {
  SetBackground(4);
  SetForeground(14);
  EXPECT_EQ(CurrentAttribute(), 78);
  SetBackground(1);
  EXPECT_EQ(CurrentAttribute(), 30);
}

TEST_F(TextScreenTest, WriteLineOnTheBottomRowScrollsTheWholeScreen) {
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(1, 25);
  SetBackground(1);
  WriteText("bottom");
  WriteLine();
  EXPECT_EQ(RowText(Display().cells, 24, 1, 6), "bottom");
  EXPECT_EQ(RowText(Display().cells, 25, 1, 6), "      ");
  EXPECT_EQ(Display().cells.AttributeAt(1, 25), 0x17);
  EXPECT_EQ(Display().cursorColumn, 1);
  EXPECT_EQ(Display().cursorRow, 25);
  EXPECT_EQ(backend.Shown().cells, Display().cells);
}

}  // namespace
}  // namespace orbilex
