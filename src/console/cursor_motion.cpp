#include "console/cursor_motion.h"

namespace orbilex {
namespace {

void KeepShorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
  if (candidate && (!best || candidate->size() < best->size())) best = std::move(candidate);
}

std::optional<std::string> Repeated(const std::string& step, int count) {
  if (step.empty()) return std::nullopt;
  std::string result;
  result.reserve(step.size() * count);
  for (int i = 0; i < count; ++i) result += step;
  return result;
}

std::optional<std::string> Parameterised(const std::string& capability, int count) {
  if (capability.empty()) return std::nullopt;
  return Expand(capability, count);
}

std::optional<std::string> Joined(const std::string& first, const std::optional<std::string>& second) {
  if (!second) return std::nullopt;
  return first + *second;
}

}  // namespace

std::optional<std::string> CursorMotion::Vertical(int from, int to) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  if (to > from) {
    KeepShorter(best, Repeated(c_.cursorDown, to - from));
    KeepShorter(best, Parameterised(c_.parmDown, to - from));
  } else {
    KeepShorter(best, Repeated(c_.cursorUp, from - to));
    KeepShorter(best, Parameterised(c_.parmUp, from - to));
  }
  KeepShorter(best, Parameterised(c_.rowAddress, to - 1));
  return best;
}

std::optional<std::string> CursorMotion::Horizontal(int from, int to, const Reprint& reprint) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  if (to > from) {
    KeepShorter(best, Repeated(c_.cursorRight, to - from));
    KeepShorter(best, Parameterised(c_.parmRight, to - from));
    if (reprint) KeepShorter(best, reprint(from, to));
  } else {
    KeepShorter(best, Repeated(c_.cursorLeft, from - to));
    KeepShorter(best, Parameterised(c_.parmLeft, from - to));
  }
  KeepShorter(best, Parameterised(c_.columnAddress, to - 1));
  return best;
}

std::string CursorMotion::Cheapest(const TerminalCursor& from, int column, int row, const Reprint& reprint) const {
  using Known = TerminalCursor::Known;
  if (from.known == Known::Both && from.column == column && from.row == row) return {};
  std::optional<std::string> best;
  if (!c_.cursorAddress.empty()) best = Expand(c_.cursorAddress, row - 1, column - 1);
  if (from.known == Known::Both) {
    std::optional<std::string> down = Vertical(from.row, row);
    std::optional<std::string> across = Horizontal(from.column, column, reprint);
    if (down && across) KeepShorter(best, *down + *across);
  }
  if (from.known != Known::Nothing) {
    // A carriage return or a column address is sure even when the column is not.
    std::optional<std::string> down = Vertical(from.row, row);
    if (down && !c_.carriageReturn.empty())
      KeepShorter(best, Joined(c_.carriageReturn + *down, Horizontal(1, column, reprint)));
    if (down && !c_.columnAddress.empty()) KeepShorter(best, Expand(c_.columnAddress, column - 1) + *down);
  }
  if (!c_.cursorHome.empty()) {
    std::optional<std::string> down = Vertical(1, row);
    if (down) KeepShorter(best, Joined(c_.cursorHome + *down, Horizontal(1, column, reprint)));
  }
  return best.value_or(std::string());
}

}  // namespace orbilex
