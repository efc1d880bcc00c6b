#pragma once
// What a terminal can do, as the strings that make it do it: read once from
// the terminfo database, or filled in by hand (tests). Parameterised strings
// keep their terminfo form and are expanded with Expand.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_backend.h"

namespace orbilex {

// The bytes a terminal sends for one key.
struct KeySequence {
  std::string bytes;
  KeyStroke key;
};

struct TerminalCapabilities {
  // Cursor motion. Empty when the terminal lacks it.
  std::string cursorAddress;          // row, column (0-based)
  std::string columnAddress;          // column
  std::string rowAddress;             // row
  std::string cursorRight, cursorLeft, cursorUp, cursorDown;          // one cell
  std::string parmRight, parmLeft, parmUp, parmDown;                  // n cells
  std::string carriageReturn;
  std::string cursorHome;
  std::string clearScreen;
  // Erasing and moving rows; the cells they blank take the current
  // background where the terminal has back-colour erase, its own colours
  // where not.
  bool backColourErase = false;
  std::string clearToLineEnd;         // from the cursor to the end of its row
  std::string eraseChars;             // n cells from the cursor; it stays
  std::string repeatChar;             // the character, then n times in all
  std::string scrollRegion;           // top, bottom row (0-based); the cursor is lost
  std::string scrollForward;          // at the region's bottom row: one row up
  std::string parmScrollForward;      // n rows up
  std::string deleteLine, parmDeleteLine;   // rows below move up
  std::string insertLine, parmInsertLine;   // rows from the cursor's move down
  // Colours and the cursor's look.
  std::string exitAttributes;         // all attributes off
  std::string originalColours;        // default foreground and background
  std::string setForeground, setBackground;                           // ANSI colour number
  std::string enterBold;
  int colours = 0;
  std::string cursorInvisible, cursorNormal;
  std::string bell;
  // Automatic margins: whether writing the last column wraps, whether the
  // wrap waits for the next character, and how to switch it off and on.
  bool autoMargins = false;
  bool newlineGlitch = false;
  std::string exitAutoMargins, enterAutoMargins;
  // Terminals without colours: reverse video (or standout where the
  // terminal has no reverse) and bold stand in for them.
  std::string enterReverse, enterStandout;
  // The line-drawing set: which character shows each line-drawing glyph
  // (terminfo's acsc pairs, the VT100's name then the terminal's own),
  // switching in and out, and making it the alternate set at all.
  std::string lineDrawingMap;
  std::string enterLineDrawing, exitLineDrawing, enableLineDrawing;
  // Bracketed paste on and off (terminfo's BE and BD); empty when the
  // terminal lacks it.
  std::string enterPasteMarks, exitPasteMarks;
  // The keys the terminal describes.
  std::vector<KeySequence> keys;
};

// The capabilities of the terminal type from the terminfo database. Returns
// false, with the reason in error, when the type is unknown or cannot
// address the cursor. The database's own record stays loaded, for Expand.
bool LoadTerminfo(const std::string& terminalType, TerminalCapabilities& capabilities, std::string& error);

// The parameterised capability with its parameters put in; empty when the
// capability is empty.
std::string Expand(const std::string& capability, int first, int second = 0);

// The expansions of one parameterised capability, each made when it is
// first asked for and kept in its slot: a slot always stands for the same
// parameters (a cell, a count, a colour).
class ExpansionCache {
 public:
  // The capability lives as long as the cache.
  ExpansionCache(const std::string& capability, std::size_t slots) : capability_(&capability), slots_(slots) {}

  // Whether the terminal lacks the capability.
  bool Empty() const { return capability_->empty(); }
  // The capability expanded with the parameters, kept in the slot.
  const std::string& Get(std::size_t slot, int first, int second = 0) const {
    std::optional<std::string>& kept = slots_[slot];
    if (!kept) kept = Expand(*capability_, first, second);
    return *kept;
  }

 private:
  const std::string* capability_;
  mutable std::vector<std::optional<std::string>> slots_;
};

}  // namespace orbilex
