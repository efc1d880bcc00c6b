#include "shell/menu_screens.h"

#include <array>
#include <string_view>

#include "addressbook/category_table.h"
#include "shell/menu_selector.h"

namespace orbilex {
namespace {

constexpr int kItemColumn = 30;

constexpr ScreenImage CategoryMenuImage(const CategoryScreen& screen) {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 5, 57, 19, 4);
  c.Put(23, 6, 32, Attribute(15, 0));  // the shadow starts one row lower than in the other boxes
  c.Text(screen.menuTitleColumn, 6, screen.menuTitle, Attribute(15, 4));
  int item = 1;
  for (std::string_view text : {"1. Add Address", "2. Delete Address", "3. Search For Address", "4. View Address List",
                                "5. Print Address List", "6. Exit To Main Menu"})
    c.Text(kItemColumn, MenuItemRow(item++), text, Attribute(15, 4));
  return c.Image();
}

constexpr std::array<ScreenImage, kCategoryCount> kCategoryMenuScreens = [] {
  std::array<ScreenImage, kCategoryCount> images{};
  for (Category category : kAllCategories) images[IndexOf(category)] = CategoryMenuImage(ScreenOf(category));
  return images;
}();

}  // namespace

constexpr ScreenImage MainMenuScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 5, 57, 17, 5);
  c.Text(33, 6, "[ MAIN MENU ]", Attribute(15, 5));
  // The categories in their table order, then the way out.
  int item = 1;
  for (Category category : kAllCategories) {
    c.Put(kItemColumn, MenuItemRow(item), static_cast<Byte>('0' + item), Attribute(15, 5));
    c.Text(kItemColumn + 1, MenuItemRow(item), ". ", Attribute(15, 5));
    c.Text(kItemColumn + 3, MenuItemRow(item++), StorageOf(category).title, Attribute(15, 5));
  }
  c.Text(kItemColumn, MenuItemRow(item), "5. Exit To DOS", Attribute(15, 5));
  return c.Image();
}();

const ScreenImage& CategoryMenuScreen(Category category) { return kCategoryMenuScreens[IndexOf(category)]; }

}  // namespace orbilex
