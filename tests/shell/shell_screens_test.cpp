/*
 * Compares the fixed screen images with pictures written out as text, without running the program
 * or a backend. An image is checked in layers: the characters of a rectangle, the colours of the
 * same rectangle, and then that nothing is marked outside it. The E-Mail menu is spelled out in
 * full and serves as the reference for the other category menus, which are compared with it cell
 * by cell apart from their title. A change to the E-Mail image therefore also affects the last
 * test.
 */
#include <gtest/gtest.h>

#include "shell/menu_screens.h"
#include "shell/title_screens.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::AttributePicture;
using testkit::MarkedCellsOutside;
using testkit::TextPicture;

// '.' white on black, 'X' white on the box colour, 's' the shadow.
testkit::AttributeLegend BoxLegend(int colour) {
  // Attribute takes the foreground first and the background second, so the shadow is the box
  // colour used as a foreground on black. With colour 4, 'X' is 15 on 4 and 's' is 4 on 0.
  return {{Attribute(15, 0), '.'}, {Attribute(15, colour), 'X'}, {Attribute(colour, 0), 's'}};
}

// The box covers columns 24 to 57 and rows 6 to 16. Its shadow is the same rectangle moved one
// column left and one row down, columns 23 to 56 and rows 7 to 17, of which only the left and
// bottom edges stay visible. The pictures add a margin around both, so a box that is one cell too
// large would show.
TEST(ShellScreensTest, TitleScreen) {
  EXPECT_EQ(TextPicture(TitleScreen, 22, 5, 58, 18),
            "                                     \n"
            "                                     \n"
            " #                                   \n"
            " #           The Orbilex             \n"
            " #               1.0                 \n"
            " #                                   \n"
            " #                                   \n"
            " #                                   \n"
            " #          By Pellworth             \n"
            " #                                   \n"
            " #                                   \n"
            " #                                   \n"
            " ##################################  \n"
            "                                     \n");
  // A blank inside the box looks the same as a blank outside it in the text picture, so the edges
  // of the box can be checked only by colour.
  EXPECT_EQ(AttributePicture(TitleScreen, 22, 5, 58, 18, BoxLegend(1)),
            ".....................................\n"
            "..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".ssssssssssssssssssssssssssssssssss..\n"
            ".....................................\n");
  // The pictures say nothing about cells beyond their rectangle. The same corners are passed here,
  // so they must change together with those of the pictures.
  EXPECT_EQ(MarkedCellsOutside(TitleScreen, 22, 5, 58, 18), 0);
  // The text picture draws the shadow as '#', which does not tell the stored character; this fixes
  // it as code 176 in the top cell of the shadow, column 23, row 7.
  EXPECT_EQ(TitleScreen.CodeAt(23, 7), 176);
}

// This box touches the top and right edges of the screen, columns 5 to 80 and rows 1 to 11, so the
// picture has no margin on those sides. The shadow falls on columns 4 to 79 and rows 2 to 12,
// which leaves column 80 of row 12 black.
TEST(ShellScreensTest, FarewellScreen) {
  EXPECT_EQ(TextPicture(FarewellScreen, 1, 1, 80, 13),
            "                                                                                \n"
            "   #                      THANK YOU FOR USING THE ORBILEX!                      \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   #                                                                            \n"
            "   ############################################################################ \n"
            "                                                                                \n");
  EXPECT_EQ(AttributePicture(FarewellScreen, 1, 1, 80, 13, BoxLegend(5)),
            "....XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n"
            "...ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss.\n"
            "................................................................................\n");
  EXPECT_EQ(MarkedCellsOutside(FarewellScreen, 1, 1, 80, 13), 0);
}

// Item n stands on row 6 + 2n with its number in column 30, so item 5 is on row 16. Column 28 is
// blank beside the items because the running menu puts its pointer there; moving an item in the
// image would separate it from its pointer.
TEST(ShellScreensTest, MainMenuScreen) {
  EXPECT_EQ(TextPicture(MainMenuScreen, 22, 4, 58, 19),
            "                                     \n"
            "                                     \n"
            " #         [ MAIN MENU ]             \n"
            " #                                   \n"
            " #      1. E-Mail Addresses          \n"
            " #                                   \n"
            " #      2. FTP Sites                 \n"
            " #                                   \n"
            " #      3. TELNET Sites              \n"
            " #                                   \n"
            " #      4. World Wide Web Sites      \n"
            " #                                   \n"
            " #      5. Exit To DOS               \n"
            " #                                   \n"
            " ##################################  \n"
            "                                     \n");
  // Background 5 here has to agree with the pointer background of the main menu, or the pointer
  // and the blanks it leaves would stand out from the box.
  EXPECT_EQ(AttributePicture(MainMenuScreen, 22, 4, 58, 19, BoxLegend(5)),
            ".....................................\n"
            "..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".ssssssssssssssssssssssssssssssssss..\n"
            ".....................................\n");
  EXPECT_EQ(MarkedCellsOutside(MainMenuScreen, 22, 4, 58, 19), 0);
}

// With a sixth item on row 18, the box is two rows taller than that of the main menu, and the
// rectangle ends at row 21 instead of 19.
TEST(ShellScreensTest, EmailMenuScreen) {
  EXPECT_EQ(TextPicture(CategoryMenuScreen(Category::Email), 22, 4, 58, 21),
            "                                     \n"
            "                                     \n"
            "          [ E-MAIL MENU ]            \n"
            " #                                   \n"
            " #      1. Add Address               \n"
            " #                                   \n"
            " #      2. Delete Address            \n"
            " #                                   \n"
            " #      3. Search For Address        \n"
            " #                                   \n"
            " #      4. View Address List         \n"
            " #                                   \n"
            " #      5. Print Address List        \n"
            " #                                   \n"
            " #      6. Exit To Main Menu         \n"
            " #                                   \n"
            " ##################################  \n"
            "                                     \n");
  // The shadow starts at row 7, one row lower than in the main menu, so the title row has no
  // shadow cell on its left. That is why two lines begin with two dots here and the title line of
  // the text picture has no '#'.
  EXPECT_EQ(AttributePicture(CategoryMenuScreen(Category::Email), 22, 4, 58, 21, BoxLegend(4)),
            ".....................................\n"
            "..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            "..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".sXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.\n"
            ".ssssssssssssssssssssssssssssssssss..\n"
            ".....................................\n");
  EXPECT_EQ(MarkedCellsOutside(CategoryMenuScreen(Category::Email), 22, 4, 58, 21), 0);
}

// The title of each image is checked first and then overwritten with the E-Mail title in a copy.
// If the copy equals the E-Mail image, the two differed in nothing but those 17 cells, so the item
// texts, box and shadow need no pictures of their own.
TEST(ShellScreensTest, TheCategoryMenusDifferOnlyInTheirTitle) {
  struct Case {
    Category category;
    const ScreenImage* image;
    const char* titleCells;  // row 6, columns 31 to 47
  };
  const Case cases[] = {
      {Category::Email, &CategoryMenuScreen(Category::Email), " [ E-MAIL MENU ] "},
      {Category::Ftp, &CategoryMenuScreen(Category::Ftp), "[ FTP SITE MENU ]"},
      {Category::Telnet, &CategoryMenuScreen(Category::Telnet), " [ TELNET MENU ] "},
      {Category::Www, &CategoryMenuScreen(Category::Www), "  [ WWW MENU ]   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleCells);
    // This compares addresses, not contents: a second call for the same category has to return the
    // same object. A Menu stores such an address, so an image that moved between calls would not
    // do.
    EXPECT_EQ(&CategoryMenuScreen(c.category), c.image);
    EXPECT_EQ(testkit::RowText(*c.image, 6, 31, 47), c.titleCells);
    ScreenImage withEmailTitle = *c.image;
    for (int column = 31; column <= 47; ++column) {
      // The colour is checked for each title cell of each image, as the title text alone would not
      // show a wrong attribute.
      EXPECT_EQ(c.image->AttributeAt(column, 6), Attribute(15, 4));
      // CellOffset gives the character byte, and the attribute byte after it is left as it was, so
      // a difference in colour would still fail the final comparison.
      withEmailTitle.bytes[CellOffset(column, 6)] = CategoryMenuScreen(Category::Email).CodeAt(column, 6);
    }
    EXPECT_EQ(withEmailTitle, CategoryMenuScreen(Category::Email));
  }
}

}  // namespace
}  // namespace orbilex
