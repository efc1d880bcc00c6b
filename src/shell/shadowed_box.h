#pragma once
// The boxes of the shell's screens: a box of blanks in white on a colour,
// with a light-shade shadow in that colour on black along its left side
// (from its second row down) and under it (from one column left of the box
// to one column short of its right edge).
#include "console/screen_image.h"

namespace orbilex {

inline constexpr Byte kLightShade = 176;

constexpr void DrawShadowedBox(ImageCanvas& canvas, int left, int top, int right, int bottom, int colour) {
  canvas.Fill(left, top, right, bottom, 32, Attribute(15, colour));
  canvas.Fill(left - 1, top + 1, left - 1, bottom, kLightShade, Attribute(colour, 0));
  canvas.Fill(left - 1, bottom + 1, right - 1, bottom + 1, kLightShade, Attribute(colour, 0));
}

}  // namespace orbilex
