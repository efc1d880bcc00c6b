#include "shell/menu_screens.h"

#include <array>
#include <cstddef>

#include "addressbook/category_table.h"
#include "shell/category_menu.h"
#include "shell/main_menu.h"
#include "shell/menu_selector.h"

namespace orbilex {
namespace {

// Two columns right of kMenuPointerColumn (28), which leaves a blank between pointer and text.
constexpr int kItemColumn = 30;

// A menu's box, from row 5 to the row under its last item, with the items
// of its table, each after its number.
template <typename Action, std::size_t items>
constexpr ImageCanvas MenuBox(const std::array<MenuItem<Action>, items>& table, int colour) {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 5, 57, MenuItemRow(ItemCount(table)) + 1, colour);
  for (int item = 1; item <= ItemCount(table); ++item) {
    const int row = MenuItemRow(item);
    c.Put(kItemColumn, row, static_cast<Byte>('0' + item), Attribute(15, colour));
    c.Text(kItemColumn + 1, row, ". ", Attribute(15, colour));
    c.Text(kItemColumn + 3, row, table[item - 1].text, Attribute(15, colour));
  }
  return c;
}

constexpr ScreenImage CategoryMenuImage(const CategoryScreen& screen) {
  ImageCanvas c = MenuBox(kCategoryMenuItems, 4);
  c.Put(23, 6, 32, Attribute(15, 0));  // the shadow starts one row lower than in the other boxes
  c.Text(screen.menuTitleColumn, 6, screen.menuTitle, Attribute(15, 4));
  return c.Image();
}

constexpr std::array<ScreenImage, kCategoryCount> kCategoryMenuScreens = [] {
  std::array<ScreenImage, kCategoryCount> images{};
  for (Category category : kAllCategories) images[IndexOf(category)] = CategoryMenuImage(ScreenOf(category));
  return images;
}();

}  // namespace

constexpr ScreenImage MainMenuScreen = [] {
  ImageCanvas c = MenuBox(kMainMenuItems, 5);
  c.Text(33, 6, "[ MAIN MENU ]", Attribute(15, 5));
  return c.Image();
}();

const ScreenImage& CategoryMenuScreen(Category category) { return kCategoryMenuScreens[IndexOf(category)]; }

}  // namespace orbilex
