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
// An https link typed into the WWW form, whose entries are http:// links.
inline constexpr BoxMessage kHttpsLinkTyped{"TYPE THE SITE WITHOUT https://", 26};

// The column that centres a message of at most 30 characters in the box.
constexpr int CentredColumn(std::string_view text) { return 41 - static_cast<int>(text.size()) / 2; }
static_assert(CentredColumn(kAddressDeleted.text) == kAddressDeleted.column &&
              CentredColumn(kAddressNotFound.text) == kAddressNotFound.column &&
              CentredColumn(kInvalidEmailAddress.text) == kInvalidEmailAddress.column &&
              CentredColumn(kHttpsLinkTyped.text) == kHttpsLinkTyped.column && kHttpsLinkTyped.text.size() <= 30);

// Shown at start-up (or before an Add or Delete) when the entries of a
// rebuild that was stopped have been put back into their category.
inline constexpr BoxMessage kEntriesRestored{"ENTRIES RESTORED AFTER A STOP",
                                             CentredColumn("ENTRIES RESTORED AFTER A STOP")};
// Followed by the name under which a scratch file of unknown owner is kept.
inline constexpr std::string_view kEntriesKeptIn = "ENTRIES KEPT IN ";
// An Add that a stop left unfinished could not be finished for lack of
// room: its category has its old entries.
inline constexpr std::string_view kEntryNotAdded = "DISK FULL: ENTRY NOT ADDED";
// What a stopped rebuild left cannot be put back in a directory that
// cannot be written: told in this order, one name (of at most 10
// characters) in each box between the first and the last.
inline constexpr std::string_view kDirectoryNotWritable = "DIRECTORY CANNOT BE WRITTEN";
inline constexpr std::string_view kLeftAsItIs = "LEFT AS IT IS: ";
inline constexpr std::string_view kNoAddOrDeleteMeanwhile = "NO ADD OR DELETE UNTIL THEN";
static_assert(kEntryNotAdded.size() <= 30 && kDirectoryNotWritable.size() <= 30 &&
              kLeftAsItIs.size() + 10 <= 30 && kNoAddOrDeleteMeanwhile.size() <= 30);

// Clears the screen, draws the double frame with the message and waits for
// one key.
void MessageBox(const BoxMessage& message);

}  // namespace orbilex
