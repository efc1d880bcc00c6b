/*
 * Looks a terminal type up with ncurses' low-level terminfo calls and copies the answers into a
 * TerminalCapabilities. Two tables drive the copying, one pairing capability names with string
 * members, the other key names with scan codes. Strings pass through WithoutPadding both when they
 * are loaded and after Expand has put parameters in. LoadTerminfo switches ncurses' global current
 * terminal, cur_term, as it goes.
 */
#include "console/terminal_capabilities.h"

#include <unistd.h>

#include <cctype>

// The terminfo layer of ncurses. Its header defines a macro for every
// capability (lines, columns, bell...); the one this file's names meet goes.
#include <curses.h>
#include <term.h>
#undef bell

namespace orbilex {
namespace {

// Drops the padding marks ("$<5>", "$<2*/>"): the terminals this runs on
// need no delays, and the bytes go out without tputs.
std::string WithoutPadding(std::string text) {
  // After an erase, start stays put, since the following text has moved there: in "ab$<5>cd" the
  // four bytes at 2 go and the search resumes at the c. A "$<" that is no padding mark is stepped
  // over, or the loop would find it for ever.
  for (std::size_t start = text.find("$<"); start != std::string::npos; start = text.find("$<", start)) {
    std::size_t end = text.find('>', start);
    if (end == std::string::npos) break;
    if (start + 2 < text.size() && (std::isdigit(static_cast<unsigned char>(text[start + 2])) || text[start + 2] == '.'))
      text.erase(start, end - start + 1);
    else
      start += 2;
  }
  return text;
}

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability; both become an empty string.
std::string StringCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

// The string capabilities by their terminfo names.
struct TerminfoString {
  const char* name;
  std::string TerminalCapabilities::*member;
};
using T = TerminalCapabilities;
// A misspelt name goes unreported: its member just stays empty, as if the terminal lacked the
// capability.
constexpr TerminfoString kTerminfoStrings[] = {
    {"cup", &T::cursorAddress},       {"hpa", &T::columnAddress},       {"vpa", &T::rowAddress},
    {"cuf1", &T::cursorRight},        {"cub1", &T::cursorLeft},         {"cuu1", &T::cursorUp},
    {"cud1", &T::cursorDown},         {"cuf", &T::parmRight},           {"cub", &T::parmLeft},
    {"cuu", &T::parmUp},              {"cud", &T::parmDown},            {"cr", &T::carriageReturn},
    {"home", &T::cursorHome},         {"clear", &T::clearScreen},       {"el", &T::clearToLineEnd},
    {"ech", &T::eraseChars},          {"rep", &T::repeatChar},          {"csr", &T::scrollRegion},
    {"ind", &T::scrollForward},       {"indn", &T::parmScrollForward},  {"dl1", &T::deleteLine},
    {"dl", &T::parmDeleteLine},       {"il1", &T::insertLine},          {"il", &T::parmInsertLine},
    {"sgr0", &T::exitAttributes},     {"op", &T::originalColours},      {"setaf", &T::setForeground},
    {"setab", &T::setBackground},     {"bold", &T::enterBold},          {"civis", &T::cursorInvisible},
    {"cnorm", &T::cursorNormal},      {"bel", &T::bell},                {"rmam", &T::exitAutoMargins},
    {"smam", &T::enterAutoMargins},   {"rev", &T::enterReverse},        {"smso", &T::enterStandout},
    {"acsc", &T::lineDrawingMap},     {"smacs", &T::enterLineDrawing},  {"rmacs", &T::exitLineDrawing},
    {"enacs", &T::enableLineDrawing}, {"BE", &T::enterPasteMarks},      {"BD", &T::exitPasteMarks},
};

// Extended keys as terminfo names them, with their PC scan codes.
struct TerminfoKey {
  const char* name;
  Byte scan;
};
constexpr TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kpp", 73},   {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kf1", 59},   {"kf2", 60},
    {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},   {"kf8", 66},
    {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kcbt", 15},
};

}  // namespace

bool LoadTerminfo(const std::string& terminalType, TerminalCapabilities& capabilities, std::string& error) {
  int status = 0;
  TERMINAL* previous = cur_term;
  // With a status to fill in, setupterm returns an error; given null it would print a message and
  // end the program.
  if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != OK) {
    set_curterm(previous);
    if (status == -1)
      error = "the terminfo database cannot be found";
    else
      error = "the terminal type \"" + terminalType + "\" is unknown";
    return false;
  }
  // The old record is freed only once the new one is in place, and not if both are the same, which
  // would free the one in use.
  if (previous != nullptr && previous != cur_term) del_curterm(previous);

  // Filled apart and moved out at the end, so that a failure leaves the caller's capabilities as
  // they were.
  TerminalCapabilities c;
  for (const TerminfoString& string : kTerminfoStrings) c.*string.member = StringCapability(string.name);
  // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, hence the test for
  // above zero.
  c.backColourErase = tigetflag("bce") > 0;
  c.autoMargins = tigetflag("am") > 0;
  c.newlineGlitch = tigetflag("xenl") > 0;
  c.colours = tigetnum("colors");
  // Colours count only if both can be set: 8 colours without setab become 0.
  if (c.colours < 0 || c.setForeground.empty() || c.setBackground.empty()) c.colours = 0;
  for (const TerminfoKey& key : kTerminfoKeys) {
    std::string bytes = StringCapability(key.name);
    // Only escape sequences: single control bytes are decoded as such.
    if (bytes.size() > 1 && bytes[0] == '\x1b') c.keys.push_back({bytes, KeyStroke{0, key.scan}});
  }
  if (c.cursorAddress.empty()) {
    error = "the terminal type \"" + terminalType + "\" cannot move the cursor";
    return false;
  }
  capabilities = std::move(c);
  return true;
}

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  // With the common cup string "\x1b[%i%p1%d;%p2%dH", 4 and 9 give "\x1b[5;10H", as %i makes both
  // 1-based. The result lies in a buffer ncurses uses again, so it is copied at once.
  const char* result = tiparm(capability.c_str(), first, second);
  return result != nullptr ? WithoutPadding(result) : std::string();
}

}  // namespace orbilex
