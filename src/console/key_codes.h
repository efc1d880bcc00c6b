#pragma once
// The codes that ReadKey delivers and the program acts on. An extended key
// (an arrow, a function key) gives 0 and then its scan code; the capitals H,
// P, K and M give the arrows' scan codes as ordinary characters.
#include "support/byte.h"

namespace orbilex {

// Character codes.
inline constexpr Byte kCtrlA = 1;      // in the search line: erase it
inline constexpr Byte kBreakCode = 3;  // Ctrl-C, read when a break cuts a wait short
inline constexpr Byte kCtrlD = 4;      // in the search line: recall one character
inline constexpr Byte kCtrlF = 6;      // in the search line: recall the rest
inline constexpr Byte kBackspace = 8;
inline constexpr Byte kLineFeed = 10;
inline constexpr Byte kEnter = 13;
inline constexpr Byte kCtrlS = 19;  // in the search line: erase one character
inline constexpr Byte kEsc = 27;
inline constexpr Byte kDel = 127;

// Scan codes, the second code of an extended key.
enum ScanCode : Byte {
  kShiftTabScan = 15,
  kF1Scan = 59, kF2Scan, kF3Scan, kF4Scan, kF5Scan, kF6Scan, kF7Scan, kF8Scan, kF9Scan, kF10Scan,
  kHomeScan = 71, kUpScan = 72, kPageUpScan = 73, kLeftScan = 75, kRightScan = 77,
  kEndScan = 79, kDownScan = 80, kPageDownScan = 81, kInsertScan = 82, kDeleteScan = 83,
  kF11Scan = 133, kF12Scan = 134,
};

}  // namespace orbilex
