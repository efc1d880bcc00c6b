#pragma once
// Where the terminal's cursor is, and the cheapest bytes that move it to a
// cell: absolute addressing, relative steps, a carriage return or home
// first, or printing again the cells it has to pass over. The candidates are
// weighed by their lengths, kept per terminal as each is first needed, and
// only the one chosen is written out.
#include <string>

#include "console/screen_image.h"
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

// Prints again the cells of the target row from column first up to (not
// including) column last, exactly as they are shown.
class Reprint {
 public:
  // The bytes that takes; -1 when it would change what is shown (a cell not
  // known, or shown in another colour than the one in effect).
  virtual int Cost(int first, int last) const = 0;
  virtual void Append(int first, int last, std::string& out) const = 0;

 protected:
  ~Reprint() = default;
};

class CursorMotion {
 public:
  explicit CursorMotion(const TerminalCapabilities& capabilities);

  // The length of the shortest bytes that move the cursor from where it is
  // to (column, row), a cell of the screen; 0 when it is there.
  int Cost(const TerminalCursor& from, int column, int row, const Reprint* reprint = nullptr) const;
  // Appends those bytes.
  void Append(const TerminalCursor& from, int column, int row, std::string& out,
              const Reprint* reprint = nullptr) const;
  // The same as a string (for tests).
  std::string Cheapest(const TerminalCursor& from, int column, int row, const Reprint* reprint = nullptr) const;

 private:
  // The ways of moving along one axis (down the rows, or along a row, the
  // places 1-based): one place forward or back at a time, n places forward
  // or back, or straight to a place.
  struct Axis {
    Axis(const std::string& forwardOne, const std::string& backOne, const std::string& forwardMany,
         const std::string& backMany, const std::string& address, int places)
        : forwardOne(forwardOne),
          backOne(backOne),
          forwardMany(forwardMany, places + 1),
          backMany(backMany, places + 1),
          address(address, places + 1) {}
    const std::string& forwardOne;
    const std::string& backOne;
    ExpansionCache forwardMany, backMany, address;

    const std::string& One(bool forward) const { return forward ? forwardOne : backOne; }
    const ExpansionCache& Many(bool forward) const { return forward ? forwardMany : backMany; }
    const std::string& Address(int place) const { return address.Get(place, place - 1); }
  };
  // One way of moving along one axis.
  struct Step {
    enum class Kind { None, Repeated, Parameterised, Address, Reprint, Impossible } kind = Kind::Impossible;
    int count = 0;  // places, or the target (1-based) for an address
    int cost = 0;
  };
  // A whole move: what comes first, then the vertical and horizontal steps.
  struct Plan {
    enum class Start { Here, CarriageReturn, Home, ColumnAddress, CursorAddress } start = Start::CursorAddress;
    int cost = 0;
    Step vertical, horizontal;
  };

  Plan Best(const TerminalCursor& from, int column, int row, const Reprint* reprint) const;
  // The cheapest step from one place to another on the axis; only a step
  // along a row may print cells again.
  static Step Along(const Axis& axis, int from, int to, const Reprint* reprint);
  static void AppendStep(const Axis& axis, const Step& step, int from, int to, const Reprint* reprint,
                         std::string& out);
  const std::string& CursorAddress(int column, int row) const;

  const TerminalCapabilities& c_;
  Axis rows_, columns_;
  ExpansionCache cursorAddress_;
};

}  // namespace orbilex
