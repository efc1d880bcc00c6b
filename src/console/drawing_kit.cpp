#include "console/drawing_kit.h"

#include "console/monochrome_pen.h"

namespace orbilex {
namespace {

// Without colours, each attribute stands for its look: the plain one, and
// reverse video and bold, as the terminal has them.
constexpr int kPlainLook = 0x07;
constexpr int LookAttribute(MonochromeLook look) { return (look.reverse ? 0x70 : kPlainLook) | (look.bold ? 0x08 : 0); }

}  // namespace

DrawingKit::DrawingKit(const TerminalCapabilities& capabilities, const TerminalCharset& charset)
    : capabilities(capabilities),
      motion(capabilities),
      glyphs(TerminalGlyphs(charset, capabilities)),
      pen(capabilities),
      eraseChars_(capabilities.eraseChars, kScreenColumns + 1),
      repeatChar_(capabilities.repeatChar, kScreenColumns + 1) {
  // The repeat is used only where it prints the character itself first and
  // the repetition after it, as a sequence of its own.
  const std::string probe = Expand(capabilities.repeatChar, 'x', 2);
  canRepeat_ = probe.size() > 1 && probe[0] == 'x' && probe[1] == '\x1b';
}

TerminalCell DrawingKit::Look(Byte code, Byte attribute) const {
  const Byte shownCode = code == 0 ? kBlankCode : code;
  const int shownAttribute =
      capabilities.colours >= 8 ? (attribute & 0x7F) : LookAttribute(LookOf(attribute, capabilities));
  return static_cast<TerminalCell>(shownCode | shownAttribute << 8);
}

bool DrawingKit::BoldBlanksLookPlain() const {
  return capabilities.colours >= 8 && capabilities.colours < 16 && capabilities.backColourErase;
}

TerminalCell DrawingKit::Erased(int pen) const {
  // Without colours an erase leaves plain blanks, and is made in the plain
  // look (ErasePen).
  if (capabilities.colours < 8) return BlankIn(kPlainLook);
  if (!capabilities.backColourErase || pen < 0) return kUnknownCell;  // the terminal's own colours
  // With eight colours the bright foregrounds are bold, which an erase
  // leaves out, and which a blank does not show: an erased blank is as
  // good as a bold one (but under a visible cursor: the renderer prints it).
  return BlankIn(pen);
}

int DrawingKit::ErasePen(TerminalCell wanted, int penInEffect) const {
  if (!IsBlank(wanted)) return kNoPen;
  if (capabilities.colours < 8) return wanted == Erased(kPlainLook) ? kPlainLook : kNoPen;
  if (Erased(penInEffect) == wanted) return penInEffect;
  if (Erased(AttributeOf(wanted)) == wanted) return AttributeOf(wanted);
  return kNoPen;
}

int DrawingKit::IncomingPen(TerminalCell commonestBlank, int penInEffect) const {
  const int pen = ErasePen(commonestBlank, penInEffect);
  // Without colours the rows come in plain whatever they want.
  return pen == kNoPen && capabilities.colours < 8 ? kPlainLook : pen;
}

}  // namespace orbilex
