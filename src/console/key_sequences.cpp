#include "console/key_sequences.h"

namespace orbilex {
namespace {

enum Scan : Byte {
  kShiftTab = 15,
  kF1 = 59, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
  kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83,
  kF11 = 133, kF12 = 134,
};

KeySequence Key(const char* bytes, Byte scan) { return {bytes, KeyStroke{0, scan}}; }

}  // namespace

const std::vector<KeySequence>& CommonKeySequences() {
  static const std::vector<KeySequence> sequences = {
      // Cursor keys, normal and application mode.
      Key("\x1b[A", kUp), Key("\x1b[B", kDown), Key("\x1b[C", kRight), Key("\x1b[D", kLeft),
      Key("\x1bOA", kUp), Key("\x1bOB", kDown), Key("\x1bOC", kRight), Key("\x1bOD", kLeft),
      // Home and End: xterm, VT220 / Linux console / screen, rxvt.
      Key("\x1b[H", kHome), Key("\x1bOH", kHome), Key("\x1b[1~", kHome), Key("\x1b[7~", kHome),
      Key("\x1b[F", kEnd), Key("\x1bOF", kEnd), Key("\x1b[4~", kEnd), Key("\x1b[8~", kEnd),
      // The editing keypad.
      Key("\x1b[2~", kInsert), Key("\x1b[3~", kDelete), Key("\x1b[5~", kPageUp), Key("\x1b[6~", kPageDown),
      // F1 to F4: xterm and VT100, the older xterm and rxvt, the Linux console (F1 to F5).
      Key("\x1bOP", kF1), Key("\x1bOQ", kF2), Key("\x1bOR", kF3), Key("\x1bOS", kF4),
      Key("\x1b[11~", kF1), Key("\x1b[12~", kF2), Key("\x1b[13~", kF3), Key("\x1b[14~", kF4),
      Key("\x1b[[A", kF1), Key("\x1b[[B", kF2), Key("\x1b[[C", kF3), Key("\x1b[[D", kF4), Key("\x1b[[E", kF5),
      // F5 to F12, alike everywhere.
      Key("\x1b[15~", kF5), Key("\x1b[17~", kF6), Key("\x1b[18~", kF7), Key("\x1b[19~", kF8),
      Key("\x1b[20~", kF9), Key("\x1b[21~", kF10), Key("\x1b[23~", kF11), Key("\x1b[24~", kF12),
      Key("\x1b[Z", kShiftTab),
  };
  return sequences;
}

std::vector<KeySequence> KeySequencesFor(const TerminalCapabilities& capabilities) {
  std::vector<KeySequence> sequences = capabilities.keys;
  const std::vector<KeySequence>& common = CommonKeySequences();
  sequences.insert(sequences.end(), common.begin(), common.end());
  return sequences;
}

Byte LetterScanCode(Byte letter) {
  // The scan code of each letter key, A to Z.
  static constexpr Byte kScanOf[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
  };
  if (letter >= 'a' && letter <= 'z') return kScanOf[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScanOf[letter - 'A'];
  return 0;
}

}  // namespace orbilex
