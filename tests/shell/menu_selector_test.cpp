#include "shell/menu_selector.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "console/text_screen.h"
#include "shell/menu_screens.h"
#include "testkit/console_fixture.h"
#include "testkit/menu_probe.h"

namespace orbilex {
namespace {

using testkit::PointerItem;

constexpr Byte kEnter = 13;
constexpr Byte kEsc = 27;
constexpr Byte kUp = 72, kDown = 80;

// Menus shaped as the program's two kinds.
const Menu kMainKind{&MainMenuScreen, 5, 5, MenuRedraw::OnEntryAndAfterAction, false};
const Menu kCategoryKind{&CategoryMenuScreen(Category::Email), 6, 4, MenuRedraw::BeforeEveryKey, true};

// A menu's table compiles only with items one digit each can choose, the
// last of them, and only that one, leaving the menu.
void Act() {}
using Item = MenuItem<void (*)()>;
static_assert(LastItemLeaves(std::to_array<Item>({{"Run", Act}, {"Leave", std::nullopt}})));
static_assert(!LastItemLeaves(std::to_array<Item>({{"Run", Act}, {"Run", Act}})), "no way out");
static_assert(!LastItemLeaves(std::to_array<Item>({{"Leave", std::nullopt}, {"Run", Act}})), "leaves before the last");
static_assert(!LastItemLeaves(std::to_array<Item>({{"Leave", std::nullopt}})), "nothing to choose");
static_assert(!LastItemLeaves(std::to_array<Item>({{"", Act}, {"Leave", std::nullopt}})), "an item without its text");
static_assert(!LastItemLeaves([] {
  std::array<Item, 10> items{};
  for (Item& item : items) item = {"Run", Act};
  items.back().action = std::nullopt;
  return items;
}()), "more items than digits");

class MenuSelectorTest : public testkit::ConsoleTest {
 protected:
  void Snap() {
    backend.Then([this] { pointers.push_back(PointerItem(backend.Shown().cells)); });
  }
  void Run(const Menu& menu, const std::function<void(int)>& action) {
    EXPECT_EQ(testkit::ExitCodeOf([&] { MenuSelector(menu, action); }), std::nullopt);
    EXPECT_TRUE(backend.ScriptDone());
  }
  std::vector<int> pointers;
  std::vector<int> ran;
};

TEST_F(MenuSelectorTest, EnterRunsTheItemUnderThePointerAndADigitOnlyMoves) {
  for (const Menu* menu : {&kMainKind, &kCategoryKind}) {
    SCOPED_TRACE(menu->itemCount);
    ran.clear();
    pointers.clear();
    const Byte lastDigit = static_cast<Byte>('0' + menu->itemCount);
    backend.Key('3');
    Snap();
    // From item 3, Enter runs 3, Down and Enter run 4, and the digit 1 needs its own Enter before
    // 1 runs, which gives {3, 4, 1}.
    backend.Key(kEnter).Extended(kDown).Key(kEnter).Keys("1").Key(kEnter);
    Snap();
    // Enter on the last item leaves without running anything.
    backend.Key(lastDigit).Key(kEnter);
    Run(*menu, [this](int item) { ran.push_back(item); });
    EXPECT_EQ(ran, (std::vector<int>{3, 4, 1}));
    EXPECT_EQ(pointers, (std::vector<int>{3, 1}));
  }
}

TEST_F(MenuSelectorTest, EscLeavesOnlyWhereTheMenuAllowsIt) {
  backend.Key('3').Key(kEsc);
  Run(kCategoryKind, [this](int item) { ran.push_back(item); });
  backend.Key('3').Key(kEsc);
  // The main kind ignored Esc, so the pointer is still on 3; 5 and Enter then end the menu without
  // an action.
  Snap();
  backend.Key('5').Key(kEnter);
  Run(kMainKind, [this](int item) { ran.push_back(item); });
  EXPECT_EQ(pointers, std::vector<int>{3});
  EXPECT_TRUE(ran.empty());
}

// An action that ends on an extended key reads only its first code; the
// second reaches the menu, whose pointer moves at once.
TEST_F(MenuSelectorTest, AnArrowThatEndsAnActionMovesThePointer) {
  for (const Menu* menu : {&kMainKind, &kCategoryKind}) {
    SCOPED_TRACE(menu->itemCount);
    pointers.clear();
    backend.Key('2').Key(kEnter).Extended(kDown);
    Snap();
    backend.Key(kEnter).Extended(kUp);
    Snap();
    backend.Key(static_cast<Byte>('0' + menu->itemCount)).Key(kEnter);
    // The action takes the leading 0 and leaves 80 or 72, which the menu reads as Down or Up: item
    // 2 becomes 3, then 2 again.
    Run(*menu, [](int) { EXPECT_EQ(ReadKey(), 0); });
    EXPECT_EQ(pointers, (std::vector<int>{3, 2}));
  }
}

TEST_F(MenuSelectorTest, AnActionsScreenIsReplacedByTheMenuWhenItReturns) {
  for (const Menu* menu : {&kMainKind, &kCategoryKind}) {
    SCOPED_TRACE(menu->itemCount);
    ScreenImage shown{};
    backend.Key(kEnter);
    backend.Then([&] { shown = backend.Shown().cells; });
    backend.Key(static_cast<Byte>('0' + menu->itemCount)).Key(kEnter);
    Run(*menu, [](int) { ShowScreen(ImageCanvas('x', 7).Image()); });
    // The erased pointer of item 1 is gone with the redraw as well.
    ScreenImage withoutPointer = shown;
    // The pointer of item 1 is at column 28, row 8; a blank in white on the menu's background
    // there must give back the stored image.
    withoutPointer.bytes[CellOffset(28, 8)] = 32;
    withoutPointer.bytes[CellOffset(28, 8) + 1] = Attribute(15, menu->pointerBackground);
    EXPECT_EQ(withoutPointer, *menu->image);
  }
}

}  // namespace
}  // namespace orbilex
