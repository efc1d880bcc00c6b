/*
 * Turns a rectangle of a screen image into text that a test can compare, and counts the cells
 * marked outside one. Both corners belong to the rectangle, and columns and rows count from 1.
 */
#include "testkit/screen_picture.h"

#include "testkit/screen_text.h"

namespace orbilex::testkit {

std::string TextPicture(const ScreenImage& cells, int left, int top, int right, int bottom) {
  std::string picture;
  for (int row = top; row <= bottom; ++row) picture += RowText(cells, row, left, right) + "\n";
  return picture;
}

std::string AttributePicture(const ScreenImage& cells, int left, int top, int right, int bottom,
                             const AttributeLegend& legend) {
  std::string picture;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      auto found = legend.find(cells.AttributeAt(column, row));
      // An attribute the legend lacks becomes a question mark, so it shows up in the comparison.
      picture.push_back(found == legend.end() ? '?' : found->second);
    }
    picture.push_back('\n');
  }
  return picture;
}

int MarkedCellsOutside(const ScreenImage& cells, int left, int top, int right, int bottom) {
  int marked = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      bool inside = column >= left && column <= right && row >= top && row <= bottom;
      // A cell is unmarked only as a space (32) with attribute 15; a space in another attribute
      // counts.
      if (!inside && (cells.CodeAt(column, row) != 32 || cells.AttributeAt(column, row) != 15)) ++marked;
    }
  return marked;
}

}  // namespace orbilex::testkit
