/*
 * Turns measurements into the printed table and holds the small number helpers around it. The
 * verdict of a row comes from Met, which works on the unrounded values, while the columns show
 * rounded ones.
 */
#include "kit/figure_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orbilex::bench {

std::string Thousands(long n) {
  std::string digits = std::to_string(n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: 1234567 gets one before the 2 and
    // one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  return values[values.size() / 2];
}

std::vector<long> NumberList(const std::string& list) {
  std::vector<long> numbers;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t comma = list.find(',', start);
    // The last number has no comma after it and ends with the list. An empty list, or an empty
    // piece between commas, yields a 0.
    if (comma == std::string::npos) comma = list.size();
    numbers.push_back(std::atol(list.substr(start, comma - start).c_str()));
    start = comma + 1;
  }
  return numbers;
}

bool Met(const FigureRow& row) {
  switch (row.kind) {
    case FigureRow::Kind::Ratio: return row.measured <= row.target * row.limit;
    case FigureRow::Kind::Allowance: return row.measured <= row.limit + row.target;
    // The limit plays no part here; the target alone is the bound.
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
    // With 15.04 against a limit of 10 and a target of 1.5, the row reads 1.50x and still NOT MET,
    // as 15.04 exceeds 15.
    std::printf("%-52s %12s %12s %7.2fx  %-14s %s\n", row.figure.c_str(), measured, limit, ratio, target,
                Met(row) ? "met" : "NOT MET");
    if (!row.note.empty()) std::printf("    %s\n", row.note.c_str());
  }
  std::fflush(stdout);
}

}  // namespace orbilex::bench
