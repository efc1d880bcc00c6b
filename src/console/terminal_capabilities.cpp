/*
 * Reads a terminal's description through the terminfo calls of ncurses and copies it into plain
 * strings, numbers and flags. LoadTerminfo selects the terminal, collects everything in a local
 * record and hands that over only at the end, so a failed load leaves the caller's capabilities as
 * they were. Expand later fills parameters into one of the copied strings. The library keeps the
 * selected terminal in its global cur_term, which the lookups read, so setupterm has to succeed
 * before any of them.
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
  // After an erase the search resumes at the same place, where the following text has closed up. A
  // "$<" without a digit or dot after it is ordinary text and is stepped over, and one never
  // closed ends the search. "\x1b[H$<50>\x1b[J" becomes "\x1b[H\x1b[J".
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

std::string StringCapability(const char* name) {
  char* value = tigetstr(name);
  // Null means the terminal lacks the capability, -1 that the name is no string capability; both
  // become the empty string.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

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
  // With a status pointer given, setupterm returns on failure instead of printing a message and
  // ending the program.
  if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != OK) {
    set_curterm(previous);
    if (status == -1)
      error = "the terminfo database cannot be found";
    else
      error = "the terminal type \"" + terminalType + "\" is unknown";
    return false;
  }
  // The old record is freed only once another has taken its place; the comparison spares it when
  // setupterm kept the same one.
  if (previous != nullptr && previous != cur_term) del_curterm(previous);

  TerminalCapabilities c;
  c.cursorAddress = StringCapability("cup");
  c.columnAddress = StringCapability("hpa");
  c.rowAddress = StringCapability("vpa");
  c.cursorRight = StringCapability("cuf1");
  c.cursorLeft = StringCapability("cub1");
  c.cursorUp = StringCapability("cuu1");
  c.cursorDown = StringCapability("cud1");
  c.parmRight = StringCapability("cuf");
  c.parmLeft = StringCapability("cub");
  c.parmUp = StringCapability("cuu");
  c.parmDown = StringCapability("cud");
  c.carriageReturn = StringCapability("cr");
  c.cursorHome = StringCapability("home");
  c.clearScreen = StringCapability("clear");
  // tigetflag gives -1 for a name that is no flag, hence the test for more than 0.
  c.backColourErase = tigetflag("bce") > 0;
  c.clearToLineEnd = StringCapability("el");
  c.eraseChars = StringCapability("ech");
  c.repeatChar = StringCapability("rep");
  c.scrollRegion = StringCapability("csr");
  c.scrollForward = StringCapability("ind");
  c.parmScrollForward = StringCapability("indn");
  c.deleteLine = StringCapability("dl1");
  c.parmDeleteLine = StringCapability("dl");
  c.insertLine = StringCapability("il1");
  c.parmInsertLine = StringCapability("il");
  c.exitAttributes = StringCapability("sgr0");
  c.originalColours = StringCapability("op");
  c.setForeground = StringCapability("setaf");
  c.setBackground = StringCapability("setab");
  c.enterBold = StringCapability("bold");
  c.colours = tigetnum("colors");
  // A count above 0 thus guarantees that both colour strings are there.
  if (c.colours < 0 || c.setForeground.empty() || c.setBackground.empty()) c.colours = 0;
  c.cursorInvisible = StringCapability("civis");
  c.cursorNormal = StringCapability("cnorm");
  c.bell = StringCapability("bel");
  c.autoMargins = tigetflag("am") > 0;
  c.newlineGlitch = tigetflag("xenl") > 0;
  c.exitAutoMargins = StringCapability("rmam");
  c.enterAutoMargins = StringCapability("smam");
  c.enterReverse = StringCapability("rev");
  c.enterStandout = StringCapability("smso");
  c.lineDrawingMap = StringCapability("acsc");
  c.enterLineDrawing = StringCapability("smacs");
  c.exitLineDrawing = StringCapability("rmacs");
  c.enableLineDrawing = StringCapability("enacs");
  c.enterPasteMarks = StringCapability("BE");
  c.exitPasteMarks = StringCapability("BD");
  for (const TerminfoKey& key : kTerminfoKeys) {
    // An up key sent as "\x1bOA" is stored with scan code 72; a key the terminal lacks comes back
    // empty and is left out.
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
  // tiparm's result lies in a buffer the next call reuses, so it is copied at once.
  // "\x1b[%i%p1%d;%p2%dH" with 4 and 9 gives "\x1b[5;10H", as %i counts from one.
  const char* result = tiparm(capability.c_str(), first, second);
  return result != nullptr ? WithoutPadding(result) : std::string();
}

}  // namespace orbilex
