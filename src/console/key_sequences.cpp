#include "console/key_sequences.h"

#include "console/key_codes.h"

namespace orbilex {
namespace {

KeySequence Key(const char* bytes, Byte scan) { return {bytes, KeyStroke{0, scan}}; }

}  // namespace

const std::vector<KeySequence>& CommonKeySequences() {
  static const std::vector<KeySequence> sequences = {
      // Cursor keys, normal and application mode.
      Key("\x1b[A", kUpScan), Key("\x1b[B", kDownScan), Key("\x1b[C", kRightScan), Key("\x1b[D", kLeftScan),
      Key("\x1bOA", kUpScan), Key("\x1bOB", kDownScan), Key("\x1bOC", kRightScan), Key("\x1bOD", kLeftScan),
      // Home and End: xterm, VT220 / Linux console / screen, rxvt.
      Key("\x1b[H", kHomeScan), Key("\x1bOH", kHomeScan), Key("\x1b[1~", kHomeScan), Key("\x1b[7~", kHomeScan),
      Key("\x1b[F", kEndScan), Key("\x1bOF", kEndScan), Key("\x1b[4~", kEndScan), Key("\x1b[8~", kEndScan),
      // The editing keypad.
      Key("\x1b[2~", kInsertScan), Key("\x1b[3~", kDeleteScan), Key("\x1b[5~", kPageUpScan), Key("\x1b[6~", kPageDownScan),
      // F1 to F4: xterm and VT100, the older xterm and rxvt, the Linux console (F1 to F5).
      Key("\x1bOP", kF1Scan), Key("\x1bOQ", kF2Scan), Key("\x1bOR", kF3Scan), Key("\x1bOS", kF4Scan),
      Key("\x1b[11~", kF1Scan), Key("\x1b[12~", kF2Scan), Key("\x1b[13~", kF3Scan), Key("\x1b[14~", kF4Scan),
      Key("\x1b[[A", kF1Scan), Key("\x1b[[B", kF2Scan), Key("\x1b[[C", kF3Scan), Key("\x1b[[D", kF4Scan), Key("\x1b[[E", kF5Scan),
      // F5 to F12, alike everywhere.
      Key("\x1b[15~", kF5Scan), Key("\x1b[17~", kF6Scan), Key("\x1b[18~", kF7Scan), Key("\x1b[19~", kF8Scan),
      Key("\x1b[20~", kF9Scan), Key("\x1b[21~", kF10Scan), Key("\x1b[23~", kF11Scan), Key("\x1b[24~", kF12Scan),
      Key("\x1b[Z", kShiftTabScan),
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
