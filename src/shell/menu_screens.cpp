#include "shell/menu_screens.h"

#include <array>
#include <initializer_list>
#include <string_view>


namespace orbilex {
namespace {

// The item texts start at column 30; item k stands on row 6 + 2k.
constexpr void DrawItems(ImageCanvas& canvas, std::initializer_list<std::string_view> items, Byte attribute) {
  int row = 8;
  for (std::string_view item : items) {
    canvas.Text(30, row, item, attribute);
    row += 2;
  }
}

constexpr ScreenImage CategoryMenuImage(std::string_view title, int titleColumn) {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 5, 57, 19, 4);
  c.Put(23, 6, 32, Attribute(15, 0));  // the shadow starts one row lower than in the other boxes
  c.Text(titleColumn, 6, title, Attribute(15, 4));
  DrawItems(c,
            {"1. Add Address", "2. Delete Address", "3. Search For Address", "4. View Address List",
             "5. Print Address List", "6. Exit To Main Menu"},
            Attribute(15, 4));
  return c.Image();
}

}  // namespace

constexpr ScreenImage MainMenuScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 5, 57, 17, 5);
  c.Text(33, 6, "[ MAIN MENU ]", Attribute(15, 5));
  DrawItems(c, {"1. E-Mail Addresses", "2. FTP Sites", "3. TELNET Sites", "4. World Wide Web Sites", "5. Exit To DOS"},
            Attribute(15, 5));
  return c.Image();
}();

constexpr ScreenImage EmailMenuScreen = CategoryMenuImage("[ E-MAIL MENU ]", 32);
constexpr ScreenImage FtpMenuScreen = CategoryMenuImage("[ FTP SITE MENU ]", 31);
constexpr ScreenImage TelnetMenuScreen = CategoryMenuImage("[ TELNET MENU ]", 32);
constexpr ScreenImage WwwMenuScreen = CategoryMenuImage("[ WWW MENU ]", 33);

const ScreenImage& CategoryMenuScreen(Category category) {
  static constexpr std::array<const ScreenImage*, 4> kMenuScreens = {&EmailMenuScreen, &FtpMenuScreen,
                                                                     &TelnetMenuScreen, &WwwMenuScreen};
  return *kMenuScreens[IndexOf(category)];
}

}  // namespace orbilex
