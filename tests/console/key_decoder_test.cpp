#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/key_sequences.h"
#include "console/terminal_capabilities.h"
#include "support/cp437_glyphs.h"

namespace orbilex {

bool operator==(const KeyStroke& a, const KeyStroke& b) { return a.character == b.character && a.scan == b.scan; }
void PrintTo(const KeyStroke& key, std::ostream* out) { *out << "{" << int(key.character) << "," << int(key.scan) << "}"; }

namespace {

using std::chrono::milliseconds;

constexpr KeyStroke Char(Byte code) { return {code, 0}; }
constexpr KeyStroke Extended(Byte scan) { return {0, scan}; }

std::vector<KeyStroke> TakeAll(KeyDecoder& decoder) {
  std::vector<KeyStroke> keys;
  while (std::optional<KeyStroke> key = decoder.Take()) keys.push_back(*key);
  return keys;
}

// The bytes fed at once, then enough quiet time for any lone ESC to count.
std::vector<KeyStroke> Decode(std::string_view bytes) {
  KeyDecoder decoder(CommonKeySequences());
  decoder.Feed(bytes);
  decoder.Elapse(KeyDecoder::kEscapeWait);
  return TakeAll(decoder);
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<KeyStroke> keys;
};

TEST(KeyDecoder, TheKeysOfSeveralTerminals) {
  const std::vector<Case> cases = {
      {"xterm arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {Extended(72), Extended(80), Extended(75), Extended(77)}},
      {"application-mode arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", {Extended(72), Extended(80), Extended(75), Extended(77)}},
      {"xterm Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF", {Extended(71), Extended(79), Extended(71), Extended(79)}},
      {"VT220 and Linux Home and End", "\x1b[1~\x1b[4~", {Extended(71), Extended(79)}},
      {"rxvt Home and End", "\x1b[7~\x1b[8~", {Extended(71), Extended(79)}},
      {"editing keypad", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {Extended(73), Extended(81), Extended(82), Extended(83)}},
      {"xterm F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Extended(59), Extended(60), Extended(61), Extended(62)}},
      {"rxvt F1 to F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Extended(59), Extended(60), Extended(61), Extended(62)}},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Extended(59), Extended(60), Extended(61), Extended(62), Extended(63)}},
      {"F5 to F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {Extended(63), Extended(64), Extended(65), Extended(66), Extended(67), Extended(68), Extended(133),
        Extended(134)}},
      {"Enter as CR or LF, Backspace as DEL or BS, Tab", "\r\n\x7f\b\t", {Char(13), Char(13), Char(8), Char(8), Char(9)}},
      {"Ctrl+letters, Ctrl-S and Ctrl-Q among them", "\x01\x13\x11\x1a", {Char(1), Char(19), Char(17), Char(26)}},
      {"Ctrl-@ is not the break report", std::string(1, '\0'), {Extended(3)}},
      {"text, capital H P K M as themselves", "aZ5 HPKM~", {Char('a'), Char('Z'), Char('5'), Char(' '), Char(72),
                                                           Char(80), Char(75), Char(77), Char('~')}},
      {"UTF-8 of code-page-437 glyphs", "\xC3\xA9\xE2\x96\x91\xC2\xA3\xE2\x94\x80",
       {Char(130), Char(176), Char(156), Char(196)}},
      {"characters without a glyph are ignored", "\xE2\x82\xAC" "a\xF0\x9F\x98\x80", {Char('a')}},
      {"broken UTF-8 is dropped, the bytes after it kept", "\xA9x\xC3y\xFF" "z", {Char('x'), Char('y'), Char('z')}},
      {"overlong UTF-8 is dropped", "\xE0\x81\x81q", {Char('q')}},
      {"Alt+letter", "\x1bx\x1bQ\x1b" "a", {Extended(45), Extended(16), Extended(30)}},
      {"a lone Esc", "\x1b", {Char(27)}},
      {"Esc, then an arrow", "\x1b\x1b[A", {Char(27), Extended(72)}},
      {"Shift-Tab", "\x1b[Z", {Extended(15)}},
      {"sequences of keys a PC lacks are swallowed", "\x1b[1;5A\x1b[200~\x1bOMk", {Char('k')}},
      {"Esc then '[' left unfinished", "\x1b[", {Char(27), Char('[')}},
      {"Alt+O left on its own", "\x1bO", {Extended(24)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, TypedGlyphsOfControlCodesAreRefused) {
  // Code page 437 shows pictures for the control codes: typed, none of them
  // may act as Enter, Esc, Backspace or an editing key. Each is refused like
  // a character the code page lacks, and the keys around it stay.
  std::vector<Byte> controls;
  for (int code = 1; code < 32; ++code) controls.push_back(static_cast<Byte>(code));
  controls.push_back(127);
  for (Byte code : controls) {
    std::string glyph;
    AppendUtf8(glyph, Cp437Glyph(code));
    EXPECT_EQ(Decode("a" + glyph + "b"), (std::vector<KeyStroke>{Char('a'), Char('b')}))
        << "the glyph of code " << int(code);
  }
  // The glyphs of the codes above the controls still give their codes.
  EXPECT_EQ(Decode("\xE2\x99\xAA\xE2\x86\x90\xE2\x8C\x82\xC3\x87\xC2\xA0"), (std::vector<KeyStroke>{Char(128), Char(255)}))
      << "note, left arrow, house refused; C cedilla and no-break space kept";
}

// Which of the keys came in a paste.
std::vector<bool> PastedFlags(const std::vector<KeyStroke>& keys) {
  std::vector<bool> flags;
  for (const KeyStroke& key : keys) flags.push_back(key.pasted);
  return flags;
}

TEST(KeyDecoder, APasteIsItsPrintableCharactersMarkedAsPasted) {
  // Between the terminal's marks: line ends, Tab, Backspace, Esc and keys
  // are dropped; text and code-page-437 characters stay, marked. Typed keys
  // before and after the paste are keys as ever.
  std::vector<KeyStroke> keys = Decode(std::string("\r\x1b[200~ab\r\ncd\x1b[A\x7f\b\t\x1b\x01\0" "e\xC3\xA9\xE2\x99\xAA f\x1b[201~\r", 37));
  EXPECT_EQ(keys, (std::vector<KeyStroke>{Char(13), Char('a'), Char('b'), Char('c'), Char('d'), Char('e'), Char(130),
                                          Char(' '), Char('f'), Char(13)}));
  EXPECT_EQ(PastedFlags(keys), (std::vector<bool>{false, true, true, true, true, true, true, true, true, false}));

  // Typed text is never marked.
  EXPECT_EQ(PastedFlags(Decode("ab\x1b[Ac")), (std::vector<bool>{false, false, false, false}));
}

TEST(KeyDecoder, APasteStaysOneAcrossReadsAndAReset) {
  KeyDecoder decoder(CommonKeySequences());
  std::vector<KeyStroke> keys;
  for (std::string_view piece : {"x\x1b[20", "0~a", "b\x1b", "[2", "01~", "y"}) {
    decoder.Feed(piece);
    for (const KeyStroke& key : TakeAll(decoder)) keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<KeyStroke>{Char('x'), Char('a'), Char('b'), Char('y')}));
  EXPECT_EQ(PastedFlags(keys), (std::vector<bool>{false, true, true, false}));

  // Keys thrown away in the middle of a paste leave its rest pasted text,
  // also when the end mark comes in pieces.
  decoder.Feed("\x1b[200~abc\r\x1b[20");
  decoder.Reset();
  EXPECT_EQ(decoder.Take(), std::nullopt);
  decoder.Feed("1~\r");
  keys = TakeAll(decoder);
  EXPECT_EQ(keys, std::vector<KeyStroke>{Char(13)}) << "the paste ended";
  decoder.Feed("\x1b[200~de\r");
  decoder.Reset();
  decoder.Feed("f\r\x1b[201~g");
  keys = TakeAll(decoder);
  EXPECT_EQ(keys, (std::vector<KeyStroke>{Char('f'), Char('g')}));
  EXPECT_EQ(PastedFlags(keys), (std::vector<bool>{true, false}));
}

TEST(KeyDecoder, APasteWhoseEndNeverComesEndsAfterASecondOfQuiet) {
  KeyDecoder decoder(CommonKeySequences());
  decoder.Feed("\x1b[200~ab");
  EXPECT_EQ(PastedFlags(TakeAll(decoder)), (std::vector<bool>{true, true}));
  // Bytes within the second go on the paste, and the quiet counts anew.
  decoder.Elapse(milliseconds(999));
  decoder.Feed("c\r");
  decoder.Elapse(milliseconds(600));
  decoder.Feed("d");
  std::vector<KeyStroke> keys = TakeAll(decoder);
  EXPECT_EQ(keys, (std::vector<KeyStroke>{Char('c'), Char('d')}));
  EXPECT_EQ(PastedFlags(keys), (std::vector<bool>{true, true}));
  // A second of quiet, however told, ends it; keys act again, and an end
  // mark that comes late is swallowed as ever.
  decoder.Elapse(milliseconds(400));
  decoder.Elapse(milliseconds(600));
  decoder.Feed("\r1\x1b[201~2");
  keys = TakeAll(decoder);
  EXPECT_EQ(keys, (std::vector<KeyStroke>{Char(13), Char('1'), Char('2')}));
  EXPECT_EQ(PastedFlags(keys), (std::vector<bool>{false, false, false}));

  // Thrown-away keys do not restart the quiet; a lone Esc at the end of the
  // paste is still its own and dropped.
  decoder.Feed("\x1b[200~x\x1b");
  decoder.Elapse(milliseconds(700));
  decoder.Reset();
  decoder.Elapse(milliseconds(300));
  decoder.Feed("\r");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char(13)});
  EXPECT_EQ(decoder.WaitLeft(), std::nullopt);
}

TEST(KeyDecoder, SequencesSplitAcrossReadsStayWhole) {
  KeyDecoder decoder(CommonKeySequences());
  for (std::string_view piece : {"\x1b", "[", "1", "5", "~"}) {
    decoder.Feed(piece);
    decoder.Elapse(milliseconds(40));  // each pause shorter than the Esc wait
  }
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Extended(63)});

  decoder.Feed("\xE2\x95");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{});
  decoder.Feed("\x94");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char(201)});
}

TEST(KeyDecoder, EscCountsOnlyAfterFiftyQuietMilliseconds) {
  KeyDecoder decoder(CommonKeySequences());
  EXPECT_EQ(decoder.WaitLeft(), std::nullopt);
  decoder.Feed("x\x1b");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char('x')});
  EXPECT_EQ(decoder.WaitLeft(), milliseconds(50));
  decoder.Elapse(milliseconds(30));
  EXPECT_EQ(decoder.WaitLeft(), milliseconds(20));
  decoder.Elapse(milliseconds(19));
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{});
  decoder.Elapse(milliseconds(1));
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char(27)});
  EXPECT_EQ(decoder.WaitLeft(), std::nullopt);

  // The start of an arrow that goes quiet is Esc and the text after it.
  decoder.Feed("\x1b[");
  decoder.Elapse(milliseconds(60));
  decoder.Feed("A");
  EXPECT_EQ(TakeAll(decoder), (std::vector<KeyStroke>{Char(27), Char('['), Char('A')}));

  // A character cut short and then left alone is dropped.
  decoder.Feed("\xC3");
  decoder.Elapse(milliseconds(50));
  decoder.Feed("b");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char('b')});
}

TEST(KeyDecoder, ResetForgetsBytesAndKeys) {
  KeyDecoder decoder(CommonKeySequences());
  decoder.Feed("ab\x1b[");
  decoder.Reset();
  EXPECT_EQ(decoder.WaitLeft(), std::nullopt);
  decoder.Feed("A");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char('A')});
}

TEST(KeyDecoder, TheTerminalsOwnKeyStringsCountToo) {
  TerminalCapabilities capabilities;
  std::string error;
  ASSERT_TRUE(LoadTerminfo("xterm-256color", capabilities, error)) << error;
  capabilities.keys.push_back({"\x1b[99~", Extended(68)});  // a terminal with its own F10
  KeyDecoder decoder(KeySequencesFor(capabilities));
  decoder.Feed("\x1b[99~\x1bOP\x1b[A");
  EXPECT_EQ(TakeAll(decoder), (std::vector<KeyStroke>{Extended(68), Extended(59), Extended(72)}));

  bool hasUp = false;
  for (const KeySequence& key : capabilities.keys) hasUp = hasUp || (key.bytes == "\x1bOA" && key.key == Extended(72));
  EXPECT_TRUE(hasUp) << "xterm's cursor-up key string is read from terminfo";
}

TEST(KeyDecoder, TheBytesOfALatin1TerminalAreTheirCodePage437Codes) {
  KeyDecoder decoder(CommonKeySequences(), TerminalCharset::Named("ISO-8859-1"));
  // e acute, u umlaut, the pound sign, a no-break space; the multiplication
  // sign (which code page 437 lacks) and the 8-bit control bytes refused.
  decoder.Feed("\xE9" "a\xFC\xA3\xD7\x80\x9B" "b\xA0\x1b[A\xC9");
  decoder.Elapse(KeyDecoder::kEscapeWait);
  EXPECT_EQ(TakeAll(decoder), (std::vector<KeyStroke>{Char(130), Char('a'), Char(129), Char(156), Char('b'), Char(255),
                                                      Extended(72), Char(144)}));
  // UTF-8's e acute is two Latin-1 characters here, neither in code page 437.
  decoder.Feed("\xC3\xA9\xC4");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char(142)});
  // The pilcrow and the section sign show codes 20 and 21: typed, they are
  // no control keys, and nothing comes of them.
  decoder.Feed("\xB6\xA7" "c");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{Char('c')});
  // Pasted text in this set is marked as pasted like any other.
  decoder.Feed("\x1b[200~\xE9\r\x1b[201~");
  const std::vector<KeyStroke> pasted = TakeAll(decoder);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0].character, 130);
  EXPECT_TRUE(pasted[0].pasted);
}

TEST(KeyDecoder, ACharacterOfSeveralBytesInAnotherSetWaitsForItsRest) {
  KeyDecoder decoder(CommonKeySequences(), TerminalCharset::Named("GB18030"));
  decoder.Feed("\xA8");
  EXPECT_EQ(TakeAll(decoder), std::vector<KeyStroke>{});
  decoder.Feed("\xA6x");
  EXPECT_EQ(TakeAll(decoder), (std::vector<KeyStroke>{Char(130), Char('x')}));
}

}  // namespace
}  // namespace orbilex
