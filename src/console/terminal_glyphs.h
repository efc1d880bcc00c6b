#pragma once
// How a terminal shows each of the 256 code-page-437 codes in one cell: in
// UTF-8, the code's own glyph; in another character set, the glyph where
// the set has it, a line, corner or shade through the terminal's own
// line-drawing set where it has one, and otherwise a fixed ASCII stand-in.
#include <array>
#include <string>

#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"

namespace orbilex {

struct CellGlyph {
  std::string bytes;
  // The bytes show the glyph only while the terminal is in its
  // line-drawing set.
  bool lineDrawing = false;
};

using GlyphTable = std::array<CellGlyph, 256>;

GlyphTable TerminalGlyphs(const TerminalCharset& charset, const TerminalCapabilities& capabilities);

// The ASCII character that stands in for the code where the terminal shows
// its glyph no other way.
char StandIn(Byte code);

// Whether the terminal is in its line-drawing set, and the bytes that switch
// it in and out. A value: copied with what the terminal shows, it goes back
// with it when bytes made for it are dropped.
class LineDrawingSwitch {
 public:
  // The capabilities live as long as the switch and its copies.
  explicit LineDrawingSwitch(const TerminalCapabilities& capabilities) : c_(&capabilities) {}

  // Appends what puts the terminal in (or out of) its line-drawing set,
  // where it is not known to be there already.
  void Select(bool lineDrawing, std::string& out);
  // Whether the terminal is known to be in the set (or out of it).
  bool Shows(bool lineDrawing) const { return state_ == (lineDrawing ? State::On : State::Off); }
  // Attributes were reset, which ends the set on many terminals.
  void AttributesSent() {
    if (state_ == State::On) state_ = State::Unknown;
  }
  // The terminal may have been reset meanwhile (resumed after a stop, a
  // new size): the set is selected for it again before its next use.
  void Invalidate() {
    state_ = State::Off;
    enabled_ = false;
  }

 private:
  enum class State { Off, On, Unknown };
  const TerminalCapabilities* c_;
  State state_ = State::Off;
  bool enabled_ = false;  // the terminal was told which set is its line-drawing one
};

}  // namespace orbilex
