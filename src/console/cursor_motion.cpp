/*
 * Finds the fewest bytes that bring the terminal cursor from where it is known to be to a target
 * cell, and writes them. A plan is a start, which may jump to a known place, followed by one
 * vertical and one horizontal step, each chosen on its own as the cheapest for its axis. Pricing
 * and writing share the same planner, so a cost asked for belongs to the move that would be
 * appended. Positions count from 1.
 */
#include "console/cursor_motion.h"

namespace orbilex {
namespace {

// Larger than a real move costs, yet small enough that a start and two such steps add up without
// overflowing an int.
constexpr int kImpossible = 1 << 20;

int Length(const std::string& bytes) { return static_cast<int>(bytes.size()); }

}  // namespace

CursorMotion::CursorMotion(const TerminalCapabilities& capabilities)
    : c_(capabilities),
      rows_(c_.cursorDown, c_.cursorUp, c_.parmDown, c_.parmUp, c_.rowAddress, kScreenRows),
      columns_(c_.cursorRight, c_.cursorLeft, c_.parmRight, c_.parmLeft, c_.columnAddress, kScreenColumns),
      cursorAddress_(c_.cursorAddress, kScreenCells) {}

// The terminal's parameters count from 0, row first. Row 2, column 1 gives the parameters 1 and 0
// and the cache slot kScreenColumns.
const std::string& CursorMotion::CursorAddress(int column, int row) const {
  return cursorAddress_.Get((row - 1) * kScreenColumns + (column - 1), row - 1, column - 1);
}

// Prices each way along one axis. From 5 to 8, a one-byte single step costs 3 and beats a
// four-byte parameterised one. Without a usable way the cost stays kImpossible.
CursorMotion::Step CursorMotion::Along(const Axis& axis, int from, int to, const Reprint* reprint) {
  using Kind = Step::Kind;
  Step best;
  best.cost = kImpossible;
  if (from == to) return {Kind::None, 0, 0};
  auto keep = [&best](Kind kind, int count, int cost) {
    // A negative cost marks a way that cannot be used; on a tie the way tried first stays.
    if (cost >= 0 && cost < best.cost) best = {kind, count, cost};
  };
  const bool forward = to > from;
  const int n = forward ? to - from : from - to;
  if (!axis.One(forward).empty()) keep(Kind::Repeated, n, Length(axis.One(forward)) * n);
  if (!axis.Many(forward).Empty()) keep(Kind::Parameterised, n, Length(axis.Many(forward).Get(n, n)));
  if (forward && reprint != nullptr) keep(Kind::Reprint, n, reprint->Cost(from, to));
  if (!axis.address.Empty()) keep(Kind::Address, to, Length(axis.Address(to)));
  return best;
}

void CursorMotion::AppendStep(const Axis& axis, const Step& step, int from, int to, const Reprint* reprint,
                              std::string& out) {
  using Kind = Step::Kind;
  // The direction is worked out again here, so from and to must be those the step was planned
  // with.
  const bool forward = to > from;
  switch (step.kind) {
    case Kind::Repeated:
      for (int i = 0; i < step.count; ++i) out += axis.One(forward);
      break;
    case Kind::Parameterised:
      out += axis.Many(forward).Get(step.count, step.count);
      break;
    case Kind::Address:
      out += axis.Address(to);
      break;
    case Kind::Reprint:
      reprint->Append(from, to, out);
      break;
    default:
      break;
  }
}

CursorMotion::Plan CursorMotion::Best(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  using Known = TerminalCursor::Known;
  using Start = Plan::Start;
  Plan best;
  best.cost = kImpossible;
  auto keep = [&best](Start start, int startCost, const Step& vertical, const Step& horizontal) {
    const int cost = startCost + vertical.cost + horizontal.cost;
    // Strictly less: a plan containing an impossible step never replaces the initial one, whose
    // cost is exactly kImpossible.
    if (cost < best.cost) best = {start, cost, vertical, horizontal};
  };
  const Step none{Step::Kind::None, 0, 0};
  if (!c_.cursorAddress.empty()) keep(Start::CursorAddress, Length(CursorAddress(column, row)), none, none);
  if (from.known == Known::Both)
    keep(Start::Here, 0, Along(rows_, from.row, row, nullptr), Along(columns_, from.column, column, reprint));
  if (from.known != Known::Nothing) {
    // A carriage return or a column address is sure even when the column is not.
    const Step down = Along(rows_, from.row, row, nullptr);
    if (!c_.carriageReturn.empty())
      keep(Start::CarriageReturn, Length(c_.carriageReturn), down, Along(columns_, 1, column, reprint));
    if (!c_.columnAddress.empty()) keep(Start::ColumnAddress, Length(columns_.Address(column)), down, none);
  }
  // Home needs no known position, so it can serve even when nothing is known.
  if (!c_.cursorHome.empty())
    keep(Start::Home, Length(c_.cursorHome), Along(rows_, 1, row, nullptr), Along(columns_, 1, column, reprint));
  return best;
}

int CursorMotion::Cost(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  if (from.known == TerminalCursor::Known::Both && from.column == column && from.row == row) return 0;
  const Plan plan = Best(from, column, row, reprint);
  return plan.cost;
}

void CursorMotion::Append(const TerminalCursor& from, int column, int row, std::string& out,
                          const Reprint* reprint) const {
  using Start = Plan::Start;
  if (from.known == TerminalCursor::Known::Both && from.column == column && from.row == row) return;
  const Plan plan = Best(from, column, row, reprint);
  // With no way to reach the cell, nothing is written and the cursor stays where it was.
  if (plan.cost >= kImpossible) return;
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
      out += columns_.Address(column);
      fromColumn = column;
      break;
  }
  // Rows go first, so that a reprint passes over cells of the target row.
  AppendStep(rows_, plan.vertical, fromRow, row, nullptr, out);
  AppendStep(columns_, plan.horizontal, fromColumn, column, reprint, out);
}

std::string CursorMotion::Cheapest(const TerminalCursor& from, int column, int row, const Reprint* reprint) const {
  std::string out;
  Append(from, column, row, out, reprint);
  return out;
}

}  // namespace orbilex
