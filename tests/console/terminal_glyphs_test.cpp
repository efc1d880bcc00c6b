/*
 * Checks what a terminal is sent for each of the 256 codes, and how it is switched between its
 * ordinary and its line-drawing set. A table is built from a charset and a terminfo entry; it
 * gives each code its bytes and says whether they belong to the line-drawing set, and the tests
 * look at both. The last test puts a run of requests to one switch, where each step relies on the
 * state the one before left.
 */
#include "console/terminal_glyphs.h"

#include <gtest/gtest.h>

#include "support/cp437_glyphs.h"
#include "terminfo_entry.h"

namespace orbilex {
namespace {

using testkit::TerminfoEntry;

// Works on its own copy, so the entry passed in keeps its map.
TerminalCapabilities WithoutLineDrawing(TerminalCapabilities capabilities) {
  capabilities.lineDrawingMap.clear();
  return capabilities;
}

struct Case {
  Byte code;
  std::string bytes;
  bool lineDrawing;
};

// Checks only the codes listed; a mismatch does not end the loop, so one run reports every wrong
// code among them.
void ExpectGlyphs(const GlyphTable& table, const std::vector<Case>& cases, const std::string& where) {
  for (const Case& c : cases) {
    EXPECT_EQ(table[c.code].bytes, c.bytes) << where << ", code " << int(c.code);
    EXPECT_EQ(table[c.code].lineDrawing, c.lineDrawing) << where << ", code " << int(c.code);
  }
}

TEST(TerminalGlyphs, InUtf8EveryCodeShowsItsOwnGlyph) {
  GlyphTable table = TerminalGlyphs(TerminalCharset(), TerminfoEntry("vt100"));
  for (int code = 0; code < 256; ++code) {
    std::string utf8;
    AppendUtf8(utf8, Cp437Glyph(static_cast<Byte>(code)));
    EXPECT_EQ(table[code].bytes, utf8) << "code " << code;
    EXPECT_FALSE(table[code].lineDrawing) << "code " << code;
  }
}

TEST(TerminalGlyphs, ALatin1TerminalGetsItsLettersItsLineDrawingSetAndStandIns) {
  TerminalCharset latin1 = TerminalCharset::Named("ISO-8859-1");
  // The letters and signs of ISO-8859-1 as themselves; lines, corners and
  // shades through the line-drawing set, double lines as single ones;
  // the rest as ASCII.
  const std::vector<Case> common = {
      {'A', "A", false},       {0, " ", false},         {130, "\xE9", false},   {129, "\xFC", false},
      {156, "\xA3", false},    {171, "\xBD", false},    {255, "\xA0", false},   {248, "\xB0", false},
      {218, "l", true},        {191, "k", true},        {192, "m", true},       {217, "j", true},
      {196, "q", true},        {179, "x", true},        {197, "n", true},       {195, "t", true},
      {201, "l", true},        {205, "q", true},        {186, "x", true},       {188, "j", true},
      {176, "a", true},        {177, "a", true},        {178, "a", true},       {227, "{", true},
      {243, "y", true},        {16, ">", false},        {17, "<", false},       {30, "^", false},
      {31, "v", false},        {1, "o", false},         {220, "_", false},      {159, "f", false},
      {224, "a", false},       {236, "8", false},       {127, "^", false},
  };
  for (const char* terminal : {"xterm", "vt100", "vt220", "linux"})
    ExpectGlyphs(TerminalGlyphs(latin1, TerminfoEntry(terminal)), common, terminal);
  // The arrows and the block where the terminal's set has them.
  ExpectGlyphs(TerminalGlyphs(latin1, TerminfoEntry("xterm")), {{24, "^", false}, {26, ">", false}, {219, "#", false}},
               "xterm");
  // The same three codes as for xterm above, but here they come from the line-drawing set: 219 is
  // sent as 0 in that set, where xterm gets an ordinary #.
  ExpectGlyphs(TerminalGlyphs(latin1, TerminfoEntry("linux")), {{24, "-", true}, {26, "+", true}, {219, "0", true}},
               "linux");
  // Without a line-drawing set, lines and shades are ASCII too.
  ExpectGlyphs(TerminalGlyphs(latin1, WithoutLineDrawing(TerminfoEntry("xterm"))),
               {{218, "+", false}, {196, "-", false}, {179, "|", false}, {205, "=", false}, {186, "|", false},
                {188, "+", false}, {176, ":", false}, {177, "#", false}, {178, "#", false}, {219, "#", false},
                {130, "\xE9", false}},
               "xterm without acsc");
}

TEST(TerminalGlyphs, AnAsciiTerminalGetsLettersWithoutTheirAccents) {
  GlyphTable table = TerminalGlyphs(TerminalCharset::Named("ANSI_X3.4-1968"), TerminfoEntry("vt220"));
  // Accents are dropped, so 130 (e acute) becomes e, but signs the line-drawing set has still come
  // from there: 156 (the pound sign) is sent as } in that set.
  ExpectGlyphs(table, {{130, "e", false}, {128, "C", false}, {154, "U", false}, {225, "s", false},
                       {156, "}", true}, {248, "f", true}, {218, "l", true}},
               "vt220 in ASCII");
}

TEST(TerminalGlyphs, EveryGlyphOfEveryTerminalIsOneByteThatNoTerminalTakesForAControl) {
  for (const char* set : {"ISO-8859-1", "KOI8-R", "CP1252", "ANSI_X3.4-1968", "EUC-JP"}) {
    TerminalCharset charset = TerminalCharset::Named(set);
    for (const char* terminal : {"xterm", "vt100", "vt220", "linux", "ansi", "vt52"}) {
      TerminalCapabilities capabilities = TerminfoEntry(terminal);
      GlyphTable table = TerminalGlyphs(charset, capabilities);
      for (int code = 0; code < 256; ++code) {
        const CellGlyph& glyph = table[code];
        ASSERT_EQ(glyph.bytes.size(), 1u) << set << " " << terminal << " code " << code;
        // Unsigned, because a signed char would turn 0xE9 into a negative number and fail the
        // range check below.
        auto byte = static_cast<unsigned char>(glyph.bytes[0]);
        EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << set << " " << terminal << " code " << code;
        // In a multi-byte charset a byte from 0x80 up could be read as part of a longer character,
        // so the glyphs must stay within ASCII.
        if (charset.MultiByte()) {
          EXPECT_LT(byte, 0x80) << set << " " << terminal << " code " << code;
        }
      }
    }
  }
}

TEST(TerminalGlyphs, StandInsArePrintableAsciiAndAsciiStandsForItself) {
  for (int code = 0; code < 256; ++code) {
    char standIn = StandIn(static_cast<Byte>(code));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << "code " << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(standIn, code);
    }
  }
}

TEST(LineDrawingSwitch, SwitchesOnlyWhenNeededAndSelectsTheSetOnce) {
  TerminalCapabilities vt100 = TerminfoEntry("vt100");
  LineDrawingSwitch lineDrawing(vt100);
  std::string out;
  lineDrawing.Select(false, out);
  EXPECT_EQ(out, "") << "starts in the ordinary set";
  lineDrawing.Select(true, out);
  EXPECT_EQ(out, "\x1b(B\x1b)0\x0E") << "the line-drawing set is made G1 before its first use";
  EXPECT_TRUE(lineDrawing.Shows(true));
  out.clear();
  lineDrawing.Select(true, out);
  lineDrawing.Select(false, out);
  lineDrawing.Select(false, out);
  lineDrawing.Select(true, out);
  // Of the four calls only the second and the fourth change the set: 0x0F shifts in, 0x0E shifts
  // out again, and G1 is not designated a second time.
  EXPECT_EQ(out, "\x0F\x0E");
  out.clear();
  lineDrawing.AttributesSent();  // vt100's reset of the attributes also shifts in
  EXPECT_FALSE(lineDrawing.Shows(true));
  EXPECT_FALSE(lineDrawing.Shows(false));
  lineDrawing.Select(true, out);
  // After AttributesSent neither set counts as showing, so the shift is sent again; G1 still holds
  // the line-drawing set, so no designation goes with it.
  EXPECT_EQ(out, "\x0E");
  out.clear();
  lineDrawing.Select(false, out);
  lineDrawing.Invalidate();
  lineDrawing.Select(true, out);
  // The leading 0x0F is from the Select(false) before Invalidate; the rest is the full sequence of
  // a first use.
  EXPECT_EQ(out, "\x0F\x1b(B\x1b)0\x0E") << "after a reset the set is made G1 again";
}

}  // namespace
}  // namespace orbilex
