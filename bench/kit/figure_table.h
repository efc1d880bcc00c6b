#pragma once
// The table that sets each measured figure beside its limit: the ratio of
// the two and whether it stays within the target.
#include <string>
#include <vector>

namespace orbilex::bench {

struct FigureRow {
  std::string figure;
  double measured = 0;
  double limit = 0;
  std::string unit;  // "ms", "KiB", "bytes"
  // The target: at most `ratio` times the limit, or (absolute) at most
  // limit + `allowance` in the unit.
  enum class Kind { Ratio, Allowance, Ceiling } kind = Kind::Ratio;
  double target = 1.5;
  std::string note;
};

bool Met(const FigureRow& row);
// "100,000" for 100000.
std::string Thousands(long n);
double Median(std::vector<double> values);
// The numbers of a list such as "1000,10000,100000".
std::vector<long> NumberList(const std::string& list);
// Prints the rows under a heading line, one per figure.
void PrintFigureTable(const std::vector<FigureRow>& rows);

}  // namespace orbilex::bench
