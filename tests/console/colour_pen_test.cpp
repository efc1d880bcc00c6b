#include "console/colour_pen.h"

#include <gtest/gtest.h>

#include <string>

#include "terminfo_entry.h"

namespace orbilex {
namespace {

using testkit::TerminfoEntry;

TEST(ColourPen, ChangesOnlyWhatDiffersInTheTerminalsOwnWay) {
  struct Case {
    const char* terminal;
    int from, to;
    const char* bytes;
  };
  for (const Case& c : {
           // Both colours in one sequence; one where only one changes.
           Case{"xterm-256color", -1, Attribute(14, 1), "\x1b[93;44m"},
           Case{"xterm-256color", Attribute(14, 1), Attribute(15, 1), "\x1b[97m"},
           Case{"xterm-256color", Attribute(15, 1), Attribute(15, 4), "\x1b[41m"},
           Case{"xterm-256color", Attribute(15, 4), Attribute(15, 4), ""},
           // The blink bit is no colour; a negative pen is none to change to.
           Case{"xterm-256color", Attribute(15, 4), Attribute(15, 4) | 0x80, ""},
           Case{"xterm-256color", Attribute(15, 4), -1, ""},
           // Eight colours: a bright foreground is bold, which only a reset
           // of every attribute ends, and both colours follow the reset.
           Case{"linux", -1, Attribute(14, 1), "\x1b[1m\x1b[33;44m"},
           Case{"linux", Attribute(14, 1), Attribute(7, 1), "\x1b[m\x0f\x1b[37;44m"},
           Case{"linux", Attribute(7, 1), Attribute(15, 1), "\x1b[1m\x1b[37m"},
           // Without colours: the looks, reverse video and bold.
           Case{"vt100", -1, Attribute(0, 7), "\x1b[m\x0f\x1b[7m"},
           Case{"vt100", Attribute(0, 7), Attribute(15, 7), "\x1b[1m"},
           Case{"vt100", Attribute(15, 7), Attribute(7, 0), "\x1b[m\x0f"},
           Case{"vt100", Attribute(7, 0), Attribute(1, 0), ""},
       }) {
    const TerminalCapabilities capabilities = TerminfoEntry(c.terminal);
    const ColourPen pen(capabilities);
    std::string out;
    pen.Change(c.from, c.to, &out);
    EXPECT_EQ(out, c.bytes) << c.terminal << " from " << c.from << " to " << c.to;
  }
}

// The renderer weighs ways of drawing by the counts alone: each must be the
// length of the bytes the change appends.
TEST(ColourPen, TheCountIsTheLengthOfTheBytes) {
  for (const char* terminal : {"xterm-256color", "xterm", "linux", "vt220", "ansi"}) {
    const TerminalCapabilities capabilities = TerminfoEntry(terminal);
    const ColourPen pen(capabilities);
    for (int from = -1; from < 0x80; from += 3)
      for (int to = -1; to < 0x80; to += 5) {
        std::string out;
        const int appended = pen.Change(from, to, &out);
        EXPECT_EQ(pen.Change(from, to, nullptr), appended) << terminal << " " << from << " " << to;
        EXPECT_EQ(appended, static_cast<int>(out.size())) << terminal << " " << from << " " << to;
      }
  }
}

}  // namespace
}  // namespace orbilex
