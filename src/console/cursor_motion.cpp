/*
 * Plans a cursor move by cost, then writes it. Best combines a start (the present position, column
 * 1, home, a column or a full address) with one vertical and one horizontal step and keeps the
 * lowest sum. Cost reports that sum; Append repeats the same search and turns the winning plan
 * into bytes, so both agree as long as the reprint answers alike. Lengths come from real
 * expansions, which the const methods keep in mutable slots for Append to reuse.
 */
#include "console/cursor_motion.h"

namespace orbilex {
namespace {

// Has to exceed every real cost, while three of them added still fit an int. Searches start from
// this value and accept only less, so a sum holding one impossible step is rejected.
constexpr int kImpossible = 1 << 20;

int Length(const std::string& bytes) { return static_cast<int>(bytes.size()); }

}  // namespace

// The slot alone identifies an expansion, so a given slot must always come with the same
// capability and parameters. Testing the flag rather than the bytes keeps an empty expansion from
// being made again.
const std::string& CursorMotion::Cached(Expansion& slot, const std::string& capability, int first,
                                        int second) const {
  if (!slot.made) {
    slot.bytes = Expand(capability, first, second);
    slot.made = true;
  }
  return slot.bytes;
}

const std::string& CursorMotion::CursorAddress(int column, int row) const {
  // Slot index and parameters are 0-based, row first: column 5, row 3 uses index 2 *
  // kScreenColumns + 4 and parameters 2 and 4.
  return Cached(cursorAddress_[(row - 1) * kScreenColumns + (column - 1)], c_.cursorAddress, row - 1, column - 1);
}
// The 1-based row indexes its array directly, which is why that has one extra element; only the
// parameter drops by one.
const std::string& CursorMotion::RowAddress(int row) const { return Cached(rowAddress_[row], c_.rowAddress, row - 1); }
const std::string& CursorMotion::ColumnAddress(int column) const {
  return Cached(columnAddress_[column], c_.columnAddress, column - 1);
}
const std::string& CursorMotion::ParmDown(int n) const { return Cached(parmDown_[n], c_.parmDown, n); }
const std::string& CursorMotion::ParmUp(int n) const { return Cached(parmUp_[n], c_.parmUp, n); }
const std::string& CursorMotion::ParmRight(int n) const { return Cached(parmRight_[n], c_.parmRight, n); }
const std::string& CursorMotion::ParmLeft(int n) const { return Cached(parmLeft_[n], c_.parmLeft, n); }

CursorMotion::Step CursorMotion::Vertical(int from, int to) const {
  using Kind = Step::Kind;
  Step best;
  // A default Step costs 0, which no candidate could undercut.
  best.cost = kImpossible;
  if (from == to) return {Kind::None, 0, 0};
  auto keep = [&best](Kind kind, int count, int cost) {
    if (cost < best.cost) best = {kind, count, cost};
  };
  const int n = to > from ? to - from : from - to;
  const std::string& one = to > from ? c_.cursorDown : c_.cursorUp;
  const std::string& many = to > from ? c_.parmDown : c_.parmUp;
  // From row 5 to row 8, n is 3: a one-byte cursorDown costs 3 and beats a four-byte parmDown. At
  // 4 rows the tie stays with the repeated step, offered first; at 5 the parameterised one wins.
  if (!one.empty()) keep(Kind::Repeated, n, Length(one) * n);
  if (!many.empty()) keep(Kind::Parameterised, n, Length(to > from ? ParmDown(n) : ParmUp(n)));
  if (!c_.rowAddress.empty()) keep(Kind::Address, to, Length(RowAddress(to)));
  return best;
}

CursorMotion::Step CursorMotion::Horizontal(int from, int to, const Reprint* reprint) const {
  using Kind = Step::Kind;
  Step best;
  best.cost = kImpossible;
  if (from == to) return {Kind::None, 0, 0};
  auto keep = [&best](Kind kind, int count, int cost) {
    // A reprint that is not possible costs -1, which would win as the cheapest without the lower
    // bound.
    if (cost >= 0 && cost < best.cost) best = {kind, count, cost};
  };
  const int n = to > from ? to - from : from - to;
  const std::string& one = to > from ? c_.cursorRight : c_.cursorLeft;
  const std::string& many = to > from ? c_.parmRight : c_.parmLeft;
  if (!one.empty()) keep(Kind::Repeated, n, Length(one) * n);
  if (!many.empty()) keep(Kind::Parameterised, n, Length(to > from ? ParmRight(n) : ParmLeft(n)));
  // Printing moves the cursor rightward, so a move to the left cannot use it.
  if (to > from && reprint != nullptr) keep(Kind::Reprint, n, reprint->Cost(from, to));
  if (!c_.columnAddress.empty()) keep(Kind::Address, to, Length(ColumnAddress(to)));
  return best;
}

CursorMotion::Plan CursorMotion::Best(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  using Known = TerminalCursor::Known;
  using Start = Plan::Start;
  Plan best;
  best.cost = kImpossible;
  auto keep = [&best](Start start, int startCost, const Step& vertical, const Step& horizontal) {
    const int cost = startCost + vertical.cost + horizontal.cost;
    if (cost < best.cost) best = {start, cost, vertical, horizontal};
  };
  const Step none{Step::Kind::None, 0, 0};
  // Depends on nothing in from, so when the position is unknown only this and home are candidates.
  if (!c_.cursorAddress.empty()) keep(Start::CursorAddress, Length(CursorAddress(column, row)), none, none);
  if (from.known == Known::Both) keep(Start::Here, 0, Vertical(from.row, row), Horizontal(from.column, column, reprint));
  if (from.known != Known::Nothing) {
    // A carriage return or a column address is sure even when the column is not.
    const Step down = Vertical(from.row, row);
    if (!c_.carriageReturn.empty())
      keep(Start::CarriageReturn, Length(c_.carriageReturn), down, Horizontal(1, column, reprint));
    if (!c_.columnAddress.empty()) keep(Start::ColumnAddress, Length(ColumnAddress(column)), down, none);
  }
  if (!c_.cursorHome.empty()) keep(Start::Home, Length(c_.cursorHome), Vertical(1, row), Horizontal(1, column, reprint));
  return best;
}

int CursorMotion::Cost(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  // Spares Best the expansions it would make just to arrive at 0.
  if (from.known == TerminalCursor::Known::Both && from.column == column && from.row == row) return 0;
  const Plan plan = Best(from, column, row, reprint);
  return plan.cost;
}

void CursorMotion::Append(const TerminalCursor& from, int column, int row, std::string& out,
                          const Reprint* reprint) const {
  using Start = Plan::Start;
  using Kind = Step::Kind;
  if (from.known == TerminalCursor::Known::Both && from.column == column && from.row == row) return;
  const Plan plan = Best(from, column, row, reprint);
  // No combination of capabilities reaches the cell: out stays as it was, and Cost gives
  // kImpossible for the same move.
  if (plan.cost >= kImpossible) return;
  // These follow the cursor past the start bytes. Step directions below compare against them,
  // since after a home or carriage return the original position no longer holds.
  int fromRow = from.row, fromColumn = from.column;
  switch (plan.start) {
    case Start::CursorAddress:
      out += CursorAddress(column, row);
      return;
    case Start::Here:
      break;
    case Start::CarriageReturn:
      out += c_.carriageReturn;
      fromColumn = 1;
      break;
    case Start::Home:
      out += c_.cursorHome;
      fromRow = 1;
      fromColumn = 1;
      break;
    case Start::ColumnAddress:
      out += ColumnAddress(column);
      fromColumn = column;
      break;
  }
  // The vertical step goes first because a reprint prints cells of the target row and must find
  // the cursor there.
  const Step& v = plan.vertical;
  switch (v.kind) {
    case Kind::Repeated:
      for (int i = 0; i < v.count; ++i) out += row > fromRow ? c_.cursorDown : c_.cursorUp;
      break;
    case Kind::Parameterised:
      out += row > fromRow ? ParmDown(v.count) : ParmUp(v.count);
      break;
    case Kind::Address:
      out += RowAddress(row);
      break;
    default:
      break;
  }
  const Step& h = plan.horizontal;
  switch (h.kind) {
    case Kind::Repeated:
      for (int i = 0; i < h.count; ++i) out += column > fromColumn ? c_.cursorRight : c_.cursorLeft;
      break;
    case Kind::Parameterised:
      out += column > fromColumn ? ParmRight(h.count) : ParmLeft(h.count);
      break;
    case Kind::Address:
      out += ColumnAddress(column);
      break;
    case Kind::Reprint:
      reprint->Append(fromColumn, column, out);
      break;
    default:
      break;
  }
}

std::string CursorMotion::Cheapest(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  std::string out;
  Append(from, column, row, out, reprint);
  return out;
}

}  // namespace orbilex
