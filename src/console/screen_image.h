#pragma once
// ScreenImage: a stored full screen of 80x25 cells, row by row, each cell a
// code-page-437 character code followed by its attribute (background x 16 +
// foreground). Images are constant data, built at compile time from a few
// drawing steps on an ImageCanvas.
#include <array>
#include <cstdint>
#include <string_view>

#include "support/byte.h"

namespace orbilex {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;

// Byte offset of the cell (column, row), both 1-based.
constexpr int CellOffset(int column, int row) { return ((row - 1) * kScreenColumns + (column - 1)) * 2; }

inline constexpr Byte kLightShade = 176;

constexpr Byte Attribute(int foreground, int background) {
  return static_cast<Byte>(background * 16 + foreground);
}

struct ScreenImage {
  std::array<Byte, kScreenCells * 2> bytes{};

  constexpr Byte CodeAt(int column, int row) const { return bytes[CellOffset(column, row)]; }
  constexpr Byte AttributeAt(int column, int row) const { return bytes[CellOffset(column, row) + 1]; }
  friend constexpr bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

class ImageCanvas {
 public:
  // Every cell starts as the given code in the given attribute.
  constexpr explicit ImageCanvas(Byte code = 32, Byte attribute = 15) {
    for (int i = 0; i < kScreenCells; ++i) {
      image_.bytes[i * 2] = code;
      image_.bytes[i * 2 + 1] = attribute;
    }
  }

  constexpr ImageCanvas& Put(int column, int row, Byte code, Byte attribute) {
    image_.bytes[CellOffset(column, row)] = code;
    image_.bytes[CellOffset(column, row) + 1] = attribute;
    return *this;
  }

  // Fills the rectangle of columns left..right and rows top..bottom.
  constexpr ImageCanvas& Fill(int left, int top, int right, int bottom, Byte code, Byte attribute) {
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) Put(column, row, code, attribute);
    return *this;
  }

  // Writes the text from (column, row) to the right.
  constexpr ImageCanvas& Text(int column, int row, std::string_view text, Byte attribute) {
    for (char c : text) Put(column++, row, static_cast<Byte>(c), attribute);
    return *this;
  }

  // Changes only the attribute of a run of cells.
  constexpr ImageCanvas& Paint(int left, int top, int right, int bottom, Byte attribute) {
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) image_.bytes[CellOffset(column, row) + 1] = attribute;
    return *this;
  }

  // A box of blanks in white on the colour, with a light-shade shadow in
  // that colour on black along its left side (from its second row down) and
  // under it (from one column left of the box to one short of its right edge).
  constexpr ImageCanvas& ShadowedBox(int left, int top, int right, int bottom, int colour) {
    Fill(left, top, right, bottom, 32, Attribute(15, colour));
    Fill(left - 1, top + 1, left - 1, bottom, kLightShade, Attribute(colour, 0));
    Fill(left - 1, bottom + 1, right - 1, bottom + 1, kLightShade, Attribute(colour, 0));
    return *this;
  }

  // A single-line frame around the rectangle, as the list screens draw it.
  constexpr ImageCanvas& SingleFrame(int left, int top, int right, int bottom, Byte attribute) {
    Fill(left + 1, top, right - 1, top, 196, attribute);
    Fill(left + 1, bottom, right - 1, bottom, 196, attribute);
    Fill(left, top + 1, left, bottom - 1, 179, attribute);
    Fill(right, top + 1, right, bottom - 1, 179, attribute);
    Put(left, top, 218, attribute).Put(right, top, 191, attribute);
    Put(left, bottom, 192, attribute).Put(right, bottom, 217, attribute);
    return *this;
  }

  constexpr const ScreenImage& Image() const { return image_; }

 private:
  ScreenImage image_{};
};

}  // namespace orbilex
