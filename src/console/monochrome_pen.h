#pragma once
// On a terminal without colours, the attributes that keep the PC's colour
// pairs readable: reverse video for a cell whose background is not black,
// bold for a bright foreground, as far as the terminal has them.
#include <optional>
#include <string>

#include "console/terminal_capabilities.h"

namespace orbilex {

struct MonochromeLook {
  bool reverse = false;
  bool bold = false;
  friend bool operator==(const MonochromeLook&, const MonochromeLook&) = default;
};

// How the terminal shows the attribute (background x 16 + foreground).
MonochromeLook LookOf(Byte attribute, const TerminalCapabilities& capabilities);

// The bytes that make the terminal show the attribute's look after the
// attribute from (nothing: what the terminal shows is not known).
std::string ChangeLook(const TerminalCapabilities& capabilities, std::optional<Byte> from, Byte to);

}  // namespace orbilex
