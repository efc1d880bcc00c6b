/*
 * Checks how a PC attribute byte is reduced to a look of reverse video and bold, and which bytes
 * take a terminal from one look to the next. LookOf gives the look an attribute has on a terminal,
 * and ChangeLook sends the difference between two attributes' looks. Both work from the vt220
 * entry, with capability strings cleared or replaced in a copy to reach the fallbacks.
 */
#include "console/monochrome_pen.h"

#include <gtest/gtest.h>

#include <vector>

#include "terminfo_entry.h"

namespace orbilex {
namespace {

using testkit::TerminfoEntry;

TEST(MonochromePen, AColouredBackgroundIsReverseVideoAndABrightForegroundBold) {
  TerminalCapabilities vt220 = TerminfoEntry("vt220");
  struct Case {
    Byte attribute;
    MonochromeLook look;
  };
  // Bold starts at foreground 8, not only at white. 0x87 is grey on black with bit 7 set and still
  // looks plain, so that bit counts neither as a background nor as brightness.
  for (const Case& c : {Case{Attribute(7, 0), {false, false}}, Case{Attribute(15, 0), {false, true}},
                        Case{Attribute(8, 0), {false, true}}, Case{Attribute(15, 1), {true, true}},
                        Case{Attribute(1, 7), {true, false}}, Case{Attribute(0, 3), {true, false}},
                        Case{Attribute(14, 4), {true, true}}, Case{0x87, {false, false}}})
    EXPECT_EQ(LookOf(c.attribute, vt220), c.look) << int(c.attribute);

  // Without reverse video the terminal's standout stands in; without either,
  // and without bold, every attribute looks the same.
  TerminalCapabilities standoutOnly = vt220;
  standoutOnly.enterReverse.clear();
  EXPECT_EQ(LookOf(Attribute(15, 1), standoutOnly), (MonochromeLook{true, true}));
  standoutOnly.enterStandout.clear();
  standoutOnly.enterBold.clear();
  EXPECT_EQ(LookOf(Attribute(15, 1), standoutOnly), MonochromeLook{});
}

TEST(MonochromePen, OnlyAResetEndsAnAttribute) {
  TerminalCapabilities vt220 = TerminfoEntry("vt220");
  const std::string reset = vt220.exitAttributes, reverse = "\x1b[7m", bold = "\x1b[1m";
  struct Case {
    // No value means that the terminal's present look is unknown, so a reset must come first even
    // for a plain look.
    std::optional<Byte> from;
    Byte to;
    std::string bytes;
  };
  // From (15, 1) to (7, 1) only bold has to end, but the reset that ends it also ends reverse
  // video, which is therefore sent again.
  const std::vector<Case> cases = {
      {std::nullopt, Attribute(7, 0), reset},
      {std::nullopt, Attribute(15, 1), reset + reverse + bold},
      {Attribute(7, 0), Attribute(15, 1), reverse + bold},
      {Attribute(15, 1), Attribute(7, 1), reset + reverse},
      {Attribute(7, 1), Attribute(15, 1), bold},
      {Attribute(15, 1), Attribute(14, 4), ""},  // another colour pair, the same look
      {Attribute(15, 1), Attribute(15, 0), reset + bold},
      {Attribute(1, 7), Attribute(1, 0), reset},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChangeLook(vt220, c.from, c.to), c.bytes)
        << (c.from ? int(*c.from) : -1) << " to " << int(c.to);
  TerminalCapabilities standoutOnly = vt220;
  standoutOnly.enterReverse.clear();
  standoutOnly.enterStandout = "\x1b[3m";
  EXPECT_EQ(ChangeLook(standoutOnly, Attribute(7, 0), Attribute(7, 1)), "\x1b[3m");
}

}  // namespace
}  // namespace orbilex
