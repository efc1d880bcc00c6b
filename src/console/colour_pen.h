#pragma once
// The bytes that change the attribute the terminal prints in: the
// foreground and background colours, joined into one sequence where both
// change; with eight colours the bright foregrounds as bold; without
// colours the looks that stand in for them (monochrome_pen).
#include <string>

#include "console/terminal_capabilities.h"

namespace orbilex {

// The terminal colour (ANSI order, 0 to 15) that shows a PC colour.
int TerminalColour(int pcColour);

class ColourPen {
 public:
  // The capabilities live as long as the pen.
  explicit ColourPen(const TerminalCapabilities& capabilities);

  // The bytes that change the pen from the attribute `from` (-1: the
  // terminal's own colours, or not known) to the attribute `to`, appended
  // unless out is null; their number returned. Nothing when `to` is
  // negative or the same.
  int Change(int from, int to, std::string* out) const;

 private:
  const TerminalCapabilities& c_;
  ExpansionCache foregrounds_, backgrounds_;
};

}  // namespace orbilex
