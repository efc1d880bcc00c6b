#pragma once
// The displays that the address-book operations share: the screen for a
// category without entries, the status word shown while files are copied,
// and the framed one-line message.
#include <string_view>

#include "console/screen_image.h"

namespace orbilex {

extern const ScreenImage NoDataScreen;

// Shows the NoDataScreen and waits for one key.
void ShowNoDataScreen();

// "Working..." in yellow on black at column 69 of row 25; hidden by writing
// it again in black on black. Both leave their colours current.
void ShowWorkingIndicator();
void HideWorkingIndicator();

// The messages, each with the column that centres it in the box.
struct BoxMessage {
  std::string_view text;
  int column;
};
inline constexpr BoxMessage kAddressDeleted{"ADDRESS DELETED", 34};
inline constexpr BoxMessage kAddressNotFound{"ADDRESS NOT FOUND", 33};
inline constexpr BoxMessage kInvalidEmailAddress{"INVALID E-MAIL ADDRESS", 30};

// Clears the screen, draws the double frame with the message and waits for
// one key.
void MessageBox(const BoxMessage& message);

}  // namespace orbilex
