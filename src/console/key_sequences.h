#pragma once
// The escape sequences that terminals send for the PC's extended keys.
#include <vector>

#include "console/terminal_capabilities.h"

namespace orbilex {

// The forms of xterm, VT220, rxvt, screen, tmux and the Linux console, both
// the ESC [ and the ESC O cursor keys.
const std::vector<KeySequence>& CommonKeySequences();

// The terminal's own key strings followed by the common forms.
std::vector<KeySequence> KeySequencesFor(const TerminalCapabilities& capabilities);

// The PC scan code of a letter key (either case), 0 for anything else.
Byte LetterScanCode(Byte letter);

}  // namespace orbilex
