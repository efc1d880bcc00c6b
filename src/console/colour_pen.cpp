#include "console/colour_pen.h"

#include "console/monochrome_pen.h"

namespace orbilex {
namespace {

// PC colours run blue, green, cyan, red; the terminal's run red, green, yellow, blue.
constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// "ESC [ 3 4 m" and "ESC [ 4 4 m" become "ESC [ 3 4 ; 4 4 m".
bool IsPlainSgr(const std::string& s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  return true;
}

// The bytes of two colour changes, joined into one sequence where both are
// plain; their length when out is null.
int Colours(const std::string& first, const std::string& second, std::string* out) {
  const bool joined = !first.empty() && !second.empty() && IsPlainSgr(first) && IsPlainSgr(second);
  if (out != nullptr) {
    if (joined) {
      out->append(first, 0, first.size() - 1);
      out->push_back(';');
      out->append(second, 2, std::string::npos);
    } else {
      *out += first;
      *out += second;
    }
  }
  return static_cast<int>(first.size() + second.size()) - (joined ? 2 : 0);
}

}  // namespace

int TerminalColour(int pcColour) { return kTerminalOrder[pcColour & 7] + (pcColour & 8); }

ColourPen::ColourPen(const TerminalCapabilities& capabilities)
    : c_(capabilities), foregrounds_(capabilities.setForeground, 16), backgrounds_(capabilities.setBackground, 16) {}

int ColourPen::Change(int from, int to, std::string* out) const {
  if (to < 0) return 0;
  to &= 0x7F;
  if (from == to) return 0;
  if (c_.colours < 8) {
    // No colours: reverse video and bold where the terminal has them.
    const std::string look =
        ChangeLook(c_, from < 0 ? std::nullopt : std::optional<Byte>(static_cast<Byte>(from)), static_cast<Byte>(to));
    if (out != nullptr) *out += look;
    return static_cast<int>(look.size());
  }
  static const std::string kNone;
  const int foreground = to & 0x0F;
  const int background = (to >> 4) & 0x07;
  bool newForeground = from < 0 || (from & 0x0F) != foreground;
  bool newBackground = from < 0 || ((from >> 4) & 0x07) != background;
  int cost = 0;
  int colour = TerminalColour(foreground);
  if (c_.colours < 16) {
    // Eight colours: the bright foregrounds are the bold ones, and only a
    // reset of every attribute ends bold.
    const bool bright = foreground >= 8;
    const bool wasBright = from >= 0 && (from & 0x08) != 0;
    if (wasBright && !bright) {
      cost += static_cast<int>(c_.exitAttributes.size());
      if (out != nullptr) *out += c_.exitAttributes;
      newForeground = newBackground = true;
    }
    if (bright && !wasBright) {
      cost += static_cast<int>(c_.enterBold.size());
      if (out != nullptr) *out += c_.enterBold;
    }
    colour &= 7;
  }
  const int terminalBackground = TerminalColour(background);
  return cost + Colours(newForeground ? foregrounds_.Get(colour, colour) : kNone,
                        newBackground ? backgrounds_.Get(terminalBackground, terminalBackground) : kNone, out);
}

}  // namespace orbilex
