/*
 * Reduces a PC attribute to reverse video and bold, then sends only what turns the look shown into
 * the look wanted.
 */
#include "console/monochrome_pen.h"

namespace orbilex {
namespace {

const std::string& ReverseVideo(const TerminalCapabilities& c) {
  return c.enterReverse.empty() ? c.enterStandout : c.enterReverse;
}

}  // namespace

MonochromeLook LookOf(Byte attribute, const TerminalCapabilities& capabilities) {
  MonochromeLook look;
  // A look the terminal lacks stays false, so attributes that differ only in it compare equal and
  // send nothing.
  look.reverse = (attribute & 0x70) != 0 && !ReverseVideo(capabilities).empty();
  look.bold = (attribute & 0x08) != 0 && !capabilities.enterBold.empty();
  return look;
}

std::string ChangeLook(const TerminalCapabilities& capabilities, std::optional<Byte> from, Byte to) {
  MonochromeLook wanted = LookOf(to, capabilities);
  MonochromeLook shown;
  std::string out;
  if (from) {
    shown = LookOf(*from, capabilities);
    if (shown == wanted) return out;
  }
  // Only a reset of every attribute ends one.
  if (!from || (shown.reverse && !wanted.reverse) || (shown.bold && !wanted.bold)) {
    out += capabilities.exitAttributes;
    // The reset drops both looks, so one still wanted is sent again below: 0x1F to 0x17 resets,
    // then re-enters reverse.
    shown = MonochromeLook{};
  }
  if (wanted.reverse && !shown.reverse) out += ReverseVideo(capabilities);
  if (wanted.bold && !shown.bold) out += capabilities.enterBold;
  return out;
}

}  // namespace orbilex
