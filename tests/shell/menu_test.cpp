/*
 * Runs the real main menu, and the category menus it opens, from a key script and compares the
 * screens shown at chosen moments. A test queues keys and snapshots in the order they should
 * happen, and RunMainMenu then adds the keys that leave the main menu and plays the whole script.
 * Nothing is drawn before that call, so the shots can be examined only after it. A script that
 * opens a category menu must also leave it, or the final 5 and Enter would go to the wrong menu.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_screen.h"
#include "shell/menu_screens.h"
#include "testkit/console_fixture.h"
#include "testkit/menu_probe.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::AttributePicture;
using testkit::PointerItem;
using testkit::RowText;
using testkit::TextPicture;

constexpr Byte kEnter = 13;
constexpr Byte kEsc = 27;
// The four arrow scan codes are also the character codes of 'H', 'K', 'M' and 'P', which is why
// those capitals move the pointer in the cases below.
constexpr Byte kUp = 72, kLeft = 75, kRight = 77, kDown = 80, kF1 = 59;

// One key: a character code, or an extended key's scan code.
struct Press {
  Byte code;
  bool extended = false;
};
Press ExtendedKey(Byte scan) { return {scan, true}; }

class MenuTest : public testkit::ConsoleTest {
 protected:
  void Keys(const std::vector<Press>& keys) {
    for (Press key : keys) key.extended ? backend.Extended(key.code) : backend.Key(key.code);
  }
  // Records what is shown when the program next waits for a key.
  void Snap() {
    backend.Then([this] { shots.push_back(backend.Shown()); });
  }
  // Ends the script with 5, Enter and runs the main menu until it returns.
  void RunMainMenu() {
    Keys({{'5'}, {kEnter}});
    EXPECT_EQ(testkit::ExitCodeOf(MainMenu), std::nullopt);
    EXPECT_TRUE(backend.ScriptDone());
  }
  // The main title fills the 13 cells from column 33 of row 6, while the category titles are
  // compared over the 17 cells from column 31, with their padding blanks.
  static std::string MainTitle(const DisplayState& shot) { return RowText(shot.cells, 6, 33, 45); }
  static std::string CategoryTitle(const DisplayState& shot) { return RowText(shot.cells, 6, 31, 47); }
  std::vector<DisplayState> shots;
};

struct MoveCase {
  std::string name;
  std::vector<Press> keys;
  int item;
};

// The moves of the pointer in a menu of n items, from item 1.
std::vector<MoveCase> MoveCases(int n) {
  // Digits arrive as characters, so n = 5 gives '5' and the case above the item count presses '6'
  // and '9'; n = 6 gives '6' and presses '7' and '9'.
  const Byte lastDigit = static_cast<Byte>('0' + n);
  std::vector<MoveCase> cases = {
      {"Down arrow", {ExtendedKey(kDown)}, 2},
      {"Right arrow", {ExtendedKey(kRight)}, 2},
      {"capital P", {{'P'}}, 2},
      {"capital M", {{'M'}}, 2},
      {"Up arrow wraps to the last item", {ExtendedKey(kUp)}, n},
      {"Left arrow wraps", {ExtendedKey(kLeft)}, n},
      {"capital H wraps", {{'H'}}, n},
      {"capital K wraps", {{'K'}}, n},
      {"Down on the last item wraps to the first", {{lastDigit}, ExtendedKey(kDown)}, 1},
      {"M on the last item wraps", {{lastDigit}, {'M'}}, 1},
      {"a digit moves to its item", {{'3'}}, 3},
      {"the last digit", {{lastDigit}}, n},
      {"moves go on from a digit", {{'4'}, {'H'}, ExtendedKey(kLeft)}, 2},
      {"lower-case p, m, h, k do nothing", {{'p'}, {'m'}, {'h'}, {'k'}}, 1},
      {"digit 0 does nothing", {{'0'}}, 1},
      {"a digit above the item count does nothing", {{static_cast<Byte>(lastDigit + 1)}, {'9'}}, 1},
      {"other extended keys do nothing", {ExtendedKey(kF1)}, 1},
  };
  return cases;
}

TEST_F(MenuTest, MainMenuPointerMoves) {
  for (const MoveCase& c : MoveCases(5)) {
    SCOPED_TRACE(c.name);
    shots.clear();
    Keys(c.keys);
    Snap();
    RunMainMenu();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(MainTitle(shots[0]), "[ MAIN MENU ]");
    EXPECT_EQ(PointerItem(shots[0].cells), c.item);
  }
}

TEST_F(MenuTest, CategoryMenuPointerMoves) {
  for (const MoveCase& c : MoveCases(6)) {
    SCOPED_TRACE(c.name);
    shots.clear();
    // Item 1 opens the E-Mail menu, whose own pointer the case then moves; the Esc after the
    // snapshot returns to the main menu.
    Keys({{'1'}, {kEnter}});
    Keys(c.keys);
    Snap();
    Keys({{kEsc}});
    RunMainMenu();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(CategoryTitle(shots[0]), " [ E-MAIL MENU ] ");
    EXPECT_EQ(PointerItem(shots[0].cells), c.item);
  }
}

// The pointer is erased with a blank in its own colours: the main menu,
// never redrawn between keys, keeps those blanks; a category menu redraws
// its image before every key.
TEST_F(MenuTest, PointerColoursAndWhatItsMovesLeaveBehind) {
  // Two moves take the pointer from item 1 to item 3. Item n stands on row 6 + 2n, so it goes from
  // row 8 through row 10 to row 12.
  Keys({ExtendedKey(kDown), ExtendedKey(kDown)});
  Snap();
  Keys({{'1'}, {kEnter}, ExtendedKey(kDown), ExtendedKey(kDown)});
  Snap();
  Keys({{kEsc}});
  RunMainMenu();
  ASSERT_EQ(shots.size(), 2u);
  const std::string pointerOnItem3 =
      "   \n"
      "   \n"
      "   \n"
      "   \n"
      "   \n"
      " > \n"
      "   \n"
      "   \n"
      "   \n"
      "   \n"
      "   \n";
  EXPECT_EQ(TextPicture(shots[0].cells, 27, 7, 29, 17), pointerOnItem3);
  // The region starts at row 7, so its second and fourth lines are rows 8 and 10, which the
  // pointer has left; their blanks keep foreground 14, and the sixth line is the pointer itself.
  EXPECT_EQ(AttributePicture(shots[0].cells, 27, 7, 29, 17, {{Attribute(15, 5), 'X'}, {Attribute(14, 5), 'y'}}),
            "XXX\n"
            "XyX\n"
            "XXX\n"
            "XyX\n"
            "XXX\n"
            "XyX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n");
  EXPECT_EQ(TextPicture(shots[1].cells, 27, 7, 29, 17), pointerOnItem3);
  // The redraw has put foreground 15 back on rows 8 and 10, so 14 remains only under the pointer
  // on row 12.
  EXPECT_EQ(AttributePicture(shots[1].cells, 27, 7, 29, 17, {{Attribute(15, 4), 'X'}, {Attribute(14, 4), 'y'}}),
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XyX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n"
            "XXX\n");
}

TEST_F(MenuTest, OnlyACategoryMenuRedrawsItsImageBeforeEveryKey) {
  // What a test writes over the menu while it waits for a key.
  auto scribble = [this] {
    // This runs while the menu waits, after it has drawn, so the text disappears only if the menu
    // draws its image again before the snapshot.
    backend.Then([] {
      MoveCursor(1, 1);
      WriteText("scribble");
    });
  };
  scribble();
  Keys({ExtendedKey(kDown)});
  Snap();
  Keys({{'1'}, {kEnter}});
  scribble();
  Keys({ExtendedKey(kDown)});
  Snap();
  Keys({{kEsc}});
  RunMainMenu();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(RowText(shots[0].cells, 1, 1, 8), "scribble");
  EXPECT_EQ(RowText(shots[1].cells, 1, 1, 8), "        ");
}

TEST_F(MenuTest, MainMenuHidesTheCursor) {
  // The cursor is turned on first, so that a hidden cursor in the shot has to be the menu's doing.
  ShowCursor();
  Snap();
  RunMainMenu();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FALSE(shots[0].cursorVisible);
}

TEST_F(MenuTest, EachMainItemOpensItsCategoryMenuOnItemOne) {
  const char* titles[] = {" [ E-MAIL MENU ] ", "[ FTP SITE MENU ]", " [ TELNET MENU ] ", "  [ WWW MENU ]   "};
  for (Byte item = 1; item <= 4; ++item) {
    Keys({{static_cast<Byte>('0' + item)}, {kEnter}});
    Snap();
    Keys({{kEsc}});
  }
  RunMainMenu();
  ASSERT_EQ(shots.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CategoryTitle(shots[i]), titles[i]);
    EXPECT_EQ(PointerItem(shots[i].cells), 1);
  }
}

TEST_F(MenuTest, TheMainMenuKeepsItsItemAndACategoryMenuStartsAfresh) {
  Keys({{'4'}, {kEnter}, {'3'}});
  Snap();  // 0: the WWW menu on item 3
  Keys({{'6'}, {kEnter}});
  Snap();  // 1: back in the main menu
  // Enter alone is enough to reopen the WWW menu, because the main menu still points at item 4.
  Keys({{kEnter}});
  Snap();  // 2: the WWW menu again
  Keys({{'5'}, {kEsc}});
  Snap();  // 3: Esc leaves from any item
  RunMainMenu();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(CategoryTitle(shots[0]), "  [ WWW MENU ]   ");
  EXPECT_EQ(PointerItem(shots[0].cells), 3);
  EXPECT_EQ(MainTitle(shots[1]), "[ MAIN MENU ]");
  EXPECT_EQ(PointerItem(shots[1].cells), 4);
  // The whole image is shown again: only the pointer differs from it.
  ScreenImage withoutPointer = shots[1].cells;
  // Item 4 has its pointer on row 6 + 2 * 4 = 14.
  withoutPointer.bytes[CellOffset(28, 14)] = 32;
  withoutPointer.bytes[CellOffset(28, 14) + 1] = Attribute(15, 5);
  EXPECT_EQ(withoutPointer, MainMenuScreen);
  EXPECT_EQ(CategoryTitle(shots[2]), "  [ WWW MENU ]   ");
  EXPECT_EQ(PointerItem(shots[2].cells), 1);
  EXPECT_EQ(MainTitle(shots[3]), "[ MAIN MENU ]");
  EXPECT_EQ(PointerItem(shots[3].cells), 4);
}

TEST_F(MenuTest, EscDoesNothingInTheMainMenu) {
  Keys({{'2'}, {kEsc}});
  // If Esc had left the menu, this snapshot and the closing 5 and Enter would stay unused and
  // ScriptDone would be false.
  Snap();
  RunMainMenu();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(MainTitle(shots[0]), "[ MAIN MENU ]");
  EXPECT_EQ(PointerItem(shots[0].cells), 2);
}

}  // namespace
}  // namespace orbilex
