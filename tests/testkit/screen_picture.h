#pragma once
// Small pictures of a part of the screen: its characters, and its
// attributes drawn as one letter per attribute, for comparing a screen with
// what it should show.
#include <map>
#include <string>

#include "console/screen_image.h"

namespace orbilex::testkit {

// The characters of the rectangle, each row a line ending in '\n', drawn as
// RowText draws them.
std::string TextPicture(const ScreenImage& cells, int left, int top, int right, int bottom);

// The attributes of the rectangle, each drawn as its letter in the legend,
// or '?' for an attribute the legend lacks.
using AttributeLegend = std::map<Byte, char>;
std::string AttributePicture(const ScreenImage& cells, int left, int top, int right, int bottom,
                             const AttributeLegend& legend);

// How many cells outside the rectangle hold anything but a blank in white
// on black (code 32, attribute 15).
int MarkedCellsOutside(const ScreenImage& cells, int left, int top, int right, int bottom);

}  // namespace orbilex::testkit
