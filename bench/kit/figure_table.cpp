#include "kit/figure_table.h"

#include <cstdio>

namespace orbilex::bench {

bool Met(const FigureRow& row) {
  switch (row.kind) {
    case FigureRow::Kind::Ratio: return row.measured <= row.target * row.limit;
    case FigureRow::Kind::Allowance: return row.measured <= row.limit + row.target;
    case FigureRow::Kind::Ceiling: return row.measured <= row.target;
  }
  return false;
}

void PrintFigureTable(const std::vector<FigureRow>& rows) {
  std::printf("\n%-52s %12s %12s %8s  %-14s %s\n", "figure", "measured", "limit", "ratio", "target", "");
  for (const FigureRow& row : rows) {
    char target[32];
    switch (row.kind) {
      case FigureRow::Kind::Ratio: std::snprintf(target, sizeof target, "<= %.1fx", row.target); break;
      case FigureRow::Kind::Allowance:
        std::snprintf(target, sizeof target, "<= +%.0f %s", row.target, row.unit.c_str());
        break;
      case FigureRow::Kind::Ceiling: std::snprintf(target, sizeof target, "<= %.0f %s", row.target, row.unit.c_str()); break;
    }
    char measured[32], limit[32];
    std::snprintf(measured, sizeof measured, "%.2f %s", row.measured, row.unit.c_str());
    std::snprintf(limit, sizeof limit, "%.2f %s", row.limit, row.unit.c_str());
    double ratio = row.limit > 0 ? row.measured / row.limit : 0;
    std::printf("%-52s %12s %12s %7.2fx  %-14s %s\n", row.figure.c_str(), measured, limit, ratio, target,
                Met(row) ? "met" : "NOT MET");
    if (!row.note.empty()) std::printf("    %s\n", row.note.c_str());
  }
  std::fflush(stdout);
}

}  // namespace orbilex::bench
