#pragma once
// The text window into which View and Search write their output as one
// stream, and the framed screen that both draw it on.
#include <string_view>

#include "records/address_file.h"
#include "console/screen_image.h"

namespace orbilex {

struct ListWindowArea {
  int left, top, right, bottom;
};
inline constexpr ListWindowArea ListWindow{3, 7, 77, 23};

// Where the version and a category's title stand on the list screens.
inline constexpr int kListVersionColumn = 38;
inline constexpr int kListVersionRow = 3;
inline constexpr int kListTitleColumn = 26;
inline constexpr int kListTitleRow = 4;

// The list screens: a single-line frame with a separator below row 4,
// "The Orbilex", "v1.0" (the operation writes the version over "1.0") and
// the E-Mail title, which the other categories write over.
constexpr ScreenImage ListScreenImage(Byte frameAttribute, std::string_view emailTitle, int titleColumn) {
  ImageCanvas c(32, Attribute(15, 0));
  c.SingleFrame(1, 1, 80, 25, frameAttribute);
  c.Fill(2, 5, 79, 5, 196, frameAttribute).Put(1, 5, 195, frameAttribute).Put(80, 5, 180, frameAttribute);
  c.Text(35, 2, "The Orbilex", Attribute(15, 0));
  c.Text(kListVersionColumn - 1, kListVersionRow, "v1.0", Attribute(15, 0));
  c.Text(titleColumn, 4, emailTitle, Attribute(15, 0));
  return c.Image();
}

// Writes the version over the image's "1.0", and a category's title over
// the image's, in the current colours.
void WriteListVersion();
void WriteListTitle(std::string_view title);

// Writes an entry's two lines into the list window: each label in light red,
// then in light green the address with its prefix, or the description.
void WriteEntryLines(std::string_view addressLabel, std::string_view descriptionLabel, std::string_view prefix,
                     const AddressRecord& record);

}  // namespace orbilex
