/*
 * Builds the opening and closing screens at compile time; the header's extern declarations make
 * these constants visible to the start-up.
 */
#include "shell/title_screens.h"


namespace orbilex {

constexpr ScreenImage TitleScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(24, 6, 57, 16, 1);
  c.Text(35, 8, "The Orbilex", Attribute(15, 1));
  c.Text(kVersionColumn, kVersionRow, "1.0", Attribute(15, 1));
  c.Text(34, 13, "By Pellworth", Attribute(15, 1));
  return c.Image();
}();

constexpr ScreenImage FarewellScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.ShadowedBox(5, 1, 80, 11, 5);
  // The 32 characters fill columns 27 to 58, leaving 22 box columns on either side.
  c.Text(27, 2, "THANK YOU FOR USING THE ORBILEX!", Attribute(15, 5));
  return c.Image();
}();

}  // namespace orbilex
