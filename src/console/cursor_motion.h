#pragma once
// Where the terminal's cursor is, and the cheapest bytes that move it to a
// cell: absolute addressing, relative steps, a carriage return or home
// first, or printing again the cells it has to pass over.
#include <functional>
#include <optional>
#include <string>

#include "console/terminal_capabilities.h"

namespace orbilex {

// What is known of the terminal's cursor. Columns and rows are 1-based.
struct TerminalCursor {
  enum class Known {
    Nothing,  // after start-up or anything that left the position unclear
    Row,      // the row only: a character was written in the last column
    Both,
  };
  Known known = Known::Nothing;
  int column = 1;
  int row = 1;

  static TerminalCursor At(int column, int row) { return {Known::Both, column, row}; }
  friend bool operator==(const TerminalCursor&, const TerminalCursor&) = default;
};

// Bytes that print the cells of the target row from column first up to (not
// including) column last again, exactly as they are shown; nothing when
// that would change what is shown (another colour).
using Reprint = std::function<std::optional<std::string>(int first, int last)>;

class CursorMotion {
 public:
  explicit CursorMotion(const TerminalCapabilities& capabilities) : c_(capabilities) {}

  // The shortest bytes that move the cursor from where it is to (column, row).
  std::string Cheapest(const TerminalCursor& from, int column, int row, const Reprint& reprint = {}) const;

 private:
  std::optional<std::string> Vertical(int from, int to) const;
  std::optional<std::string> Horizontal(int from, int to, const Reprint& reprint) const;

  const TerminalCapabilities& c_;
};

}  // namespace orbilex
