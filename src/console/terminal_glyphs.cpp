#include "console/terminal_glyphs.h"

#include <string_view>

#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

// Row by row, 16 codes a row: one character each, and ASCII (32 to 126) as
// itself. Faces and circles are o, suits and notes *, the arrows and
// triangles point with > < ^ v, letters lose their accents, the shades are
// : and #, single lines | and -, double lines | and =, every corner and
// crossing +.
constexpr std::string_view kStandIns =
    " oo*****#o#*****"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ":##|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]\""
    "asGpEsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kStandIns.size() == 256);

// The line-drawing character (as terminfo's acsc names them, after the
// VT100's) that shows each code's glyph or its nearest shape: double and
// mixed lines as single ones, every shade as the checkerboard.
char LineDrawingName(Byte code) {
  static constexpr std::string_view kBoxes =  // codes 179 to 218
      "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  static_assert(kBoxes.size() == 218 - 179 + 1);
  if (code >= 179 && code <= 218) return kBoxes[code - 179];
  switch (code) {
    case 176:
    case 177:
    case 178: return 'a';   // shades
    case 219: return '0';   // full block
    case 4: return '`';     // diamond
    case 7:
    case 249:
    case 250: return '~';   // bullet, middle dots
    case 24: return '-';    // arrows
    case 25: return '.';
    case 26: return '+';
    case 27: return ',';
    case 156: return '}';   // pound sign
    case 227: return '{';   // pi
    case 241: return 'g';   // plus-minus
    case 242: return 'z';   // greater or equal
    case 243: return 'y';   // less or equal
    case 248: return 'f';   // degree
    default: return 0;
  }
}

// For each line-drawing name, the byte the terminal shows it with while in
// its line-drawing set; -1 where it has none.
std::array<short, 128> LineDrawingBytes(const TerminalCharset& charset, const TerminalCapabilities& c) {
  std::array<short, 128> bytes;
  bytes.fill(-1);
  if (c.enterLineDrawing.empty() || c.exitLineDrawing.empty()) return bytes;
  const std::string& pairs = c.lineDrawingMap;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    auto name = static_cast<unsigned char>(pairs[i]);
    auto shown = static_cast<unsigned char>(pairs[i + 1]);
    // Never a control byte, nor a lone high byte where that starts a character.
    bool plain = shown >= 0x20 && shown < 0x7F;
    bool high = shown >= 0xA0 && !charset.MultiByte();
    if (name < 128 && (plain || high)) bytes[name] = shown;
  }
  return bytes;
}

}  // namespace

char StandIn(Byte code) { return kStandIns[code]; }

GlyphTable TerminalGlyphs(const TerminalCharset& charset, const TerminalCapabilities& capabilities) {
  GlyphTable table;
  if (charset.IsUtf8()) {
    for (int code = 0; code < 256; ++code) AppendUtf8(table[code].bytes, Cp437Glyph(static_cast<Byte>(code)));
    return table;
  }
  std::array<short, 128> lineDrawing = LineDrawingBytes(charset, capabilities);
  for (int code = 0; code < 256; ++code) {
    CellGlyph& glyph = table[code];
    char name = LineDrawingName(static_cast<Byte>(code));
    if (std::optional<unsigned char> byte = charset.GlyphByte(static_cast<Byte>(code))) {
      glyph.bytes = std::string(1, static_cast<char>(*byte));
    } else if (name != 0 && lineDrawing[static_cast<unsigned char>(name)] >= 0) {
      glyph.bytes = std::string(1, static_cast<char>(lineDrawing[static_cast<unsigned char>(name)]));
      glyph.lineDrawing = true;
    } else {
      glyph.bytes = std::string(1, StandIn(static_cast<Byte>(code)));
    }
  }
  return table;
}

void LineDrawingSwitch::Select(bool lineDrawing, std::string& out) {
  if (Shows(lineDrawing)) return;
  if (lineDrawing) {
    if (!enabled_) out += c_->enableLineDrawing;
    enabled_ = true;
    out += c_->enterLineDrawing;
    state_ = State::On;
  } else {
    out += c_->exitLineDrawing;
    state_ = State::Off;
  }
}

}  // namespace orbilex
