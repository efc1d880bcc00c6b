#pragma once
// A small emulator of an ANSI terminal, just enough to play back what the
// renderer sends (cursor addressing and steps, CR, LF, BS, clearing and
// erasing, repeating, scroll regions, deleting and inserting lines, colours,
// bold and reverse video, cursor visibility, automatic margins with the
// delayed wrap, the VT100's line-drawing set as G0 or G1, UTF-8 or ISO-8859-1
// text) and read back what a user would see. With back-colour erase, erased
// cells take the colours in effect (bold left out); without, the terminal's
// own.
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_backend.h"
#include "console/terminal_capabilities.h"

namespace orbilex::testkit {

struct EmulatedCell {
  char32_t glyph = U' ';
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

// The character set the emulated terminal reads its text in.
enum class EmulatedBytes { Utf8, Latin1 };

class TerminalEmulator {
 public:
  TerminalEmulator(int columns, int rows, bool delayedWrap = true, bool backColourErase = true,
                   EmulatedBytes bytes = EmulatedBytes::Utf8);
  TerminalEmulator(int columns, int rows, bool delayedWrap, EmulatedBytes bytes)
      : TerminalEmulator(columns, rows, delayedWrap, true, bytes) {}

  void Play(std::string_view bytes);

  const EmulatedCell& At(int column, int row) const;  // 1-based
  int CursorColumn() const { return column_ + 1; }
  int CursorRow() const { return row_ + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }
  int ScrolledLines() const { return scrolled_; }
  // Rows scrolled off the top because a character was printed past the
  // screen's last cell.
  int PrintScrolls() const { return printScrolls_; }
  // Times rows were moved: scrolled, deleted or inserted.
  int RowMoves() const { return rowMoves_; }
  // The PC colour that an emulated colour shows (bold making it bright on
  // an eight-colour terminal); -1 for the default.
  static int PcColour(int terminalColour, bool bright);
  // The glyph the line-drawing set shows for the character (the VT100's,
  // with the Linux console's arrows and block); the character itself where
  // the set has nothing else.
  static char32_t LineDrawingGlyph(char character);

 private:
  void Print(char32_t glyph);
  void LineFeed();
  EmulatedCell Blank() const;
  // Moves the rows from..to (0-based) up by count rows, blank rows coming
  // in at the bottom; a negative count moves them down.
  void ScrollRows(int from, int to, int count);
  void Csi(std::string_view parameters, char final);
  void Sgr(std::string_view parameters);

  int columns_, rows_;
  bool delayedWrap_;
  bool backColourErase_;
  EmulatedBytes bytes_;
  std::vector<EmulatedCell> cells_;
  int column_ = 0, row_ = 0;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  bool autoWrap_ = true;
  EmulatedCell pen_;
  int bells_ = 0;
  int scrolled_ = 0;
  int printScrolls_ = 0;
  int rowMoves_ = 0;
  int regionTop_ = 0, regionBottom_;
  char32_t lastPrinted_ = 0;
  std::string sequence_;  // an escape sequence being read
  std::string utf8_;
  // Which of G0 and G1 is the line-drawing set, and whether G1 is shifted in.
  bool lineDrawingSet_[2] = {false, false};
  bool shiftedOut_ = false;
};

// Whether the cell shows the PC colours of the attribute: the background,
// and the foreground, bright as bold on a terminal of eight colours, where
// a blank does not show its bold (but for one under a visible cursor, which
// some terminals draw in the colour of the cell).
bool ShowsColours(const EmulatedCell& cell, Byte attribute, int terminalColours, bool underCursor);

// What of the model the emulated terminal shows differently, a few cells
// spelt out; empty when it shows all of it. Only what the terminal type can
// show counts: colours where it has them, the cursor's visibility where it
// can hide it, the bottom-right cell where it can write it without scrolling.
std::string Differences(const TerminalEmulator& terminal, const DisplayState& model,
                        const TerminalCapabilities& capabilities);

}  // namespace orbilex::testkit
