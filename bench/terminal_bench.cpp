// What reaches the terminal on the program's real path, beside ncurses: the
// built program and the ncurses reference (bench/tools/ncurses_reference.cpp,
// the same screens drawn by ncurses with one refresh per key wait) each run
// on a fresh 80x25 pseudo-terminal of each terminal type, keys typed one at a
// time as each waits. Counted per change: the bytes sent and the write calls
// made; timed: the processor time of View to the end of a category.
//
//   terminal_bench [--program=PATH] [--reference=PATH] [--terminals=A,B,...]
//                  [--sizes=N,N,...] [--runs=N] [--dir=PATH] [--quick] [--steps]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/bench_files.h"
#include "kit/bench_options.h"
#include "kit/figure_table.h"
#include "kit/operation_runs.h"
#include "kit/pty_session.h"

namespace orbilex::bench {
namespace {

struct Options {
  std::string program, reference, directory;
  std::vector<std::string> terminals{"xterm-256color", "tmux-256color", "linux"};
  std::vector<long> sizes{1'000, 10'000, 100'000};
  int runs = 3;
  bool steps = false;  // print every step's counts
};

Options options;

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    names.push_back(list.substr(start, comma - start));
  names.push_back(list.substr(start));
  return names;
}

// The keys of the scripts. Capital P moves a menu pointer down; a digit
// puts it on that item and Enter runs it.
namespace keys {
// Title to the main menu, the pointer to WWW, into its menu, one pointer
// move, the pointer to View.
const std::vector<std::string> kToView = {" ", "4", "\r", "P", "4", "\r"};
constexpr std::size_t kTitle = 0, kMenuChange = 3, kPointerMove = 4, kFirstPage = 6;
const std::vector<std::string> kLeave = {"6", "\r", "5", "\r"};  // the category menu, then the main menu
}  // namespace keys

long Pages(long entries) { return std::max<long>(1, (entries + 2) / 3); }

// View to the end and back out: a key for every later page, one after
// "Finished.".
std::vector<std::string> ViewScript(long entries) {
  std::vector<std::string> script = keys::kToView;
  for (long page = 2; page <= Pages(entries); ++page) script.push_back(" ");
  script.push_back(" ");
  script.push_back(" ");
  script.insert(script.end(), keys::kLeave.begin(), keys::kLeave.end());
  return script;
}

// Search for a text every entry holds: the prompt, the text typed, a key
// for every later hit and one after "Finished.".
constexpr long kSearchEntries = 30;
constexpr std::size_t kSearchPrompt = 5, kFirstHit = 11;
std::vector<std::string> SearchScript() {
  std::vector<std::string> script = {" ", "4", "\r", "3", "\r", "e", "n", "t", "r", "y", "\r"};
  for (long hit = 2; hit <= kSearchEntries; ++hit) script.push_back(" ");
  script.push_back(" ");
  script.push_back(" ");
  script.insert(script.end(), keys::kLeave.begin(), keys::kLeave.end());
  return script;
}

struct Pair {
  SessionResult program, reference;
};

// A data directory of the benchmark's category, made once per content.
std::string DataDirectory(long entries, int valueLength) {
  const std::string path =
      options.directory + "/data-" + std::to_string(entries) + "-" + std::to_string(valueLength);
  if (::access(path.c_str(), F_OK) != 0) {
    ::mkdir(path.c_str(), 0755);
    WriteDataFile(path + "/" + std::string(BenchDataFile()), entries, valueLength);
  }
  return path;
}

void PrintSteps(const std::string& what, const SessionResult& result) {
  if (!options.steps) return;
  std::printf("%s:", what.c_str());
  for (std::size_t i = 0; i < result.steps.size(); ++i)
    std::printf(" %zu:%zu/%ld", i, result.steps[i].bytes, result.steps[i].writes);
  std::printf("\n");
}

bool failed = false;

SessionResult Run(const std::string& program, const std::string& terminal, const std::string& directory,
                  const std::vector<std::string>& script, const std::string& what) {
  SessionResult result = RunSession(program, terminal, directory, script);
  if (!result.error.empty()) {
    std::fprintf(stderr, "terminal_bench: %s on %s: %s\n", program.c_str(), terminal.c_str(), result.error.c_str());
    failed = true;
  }
  PrintSteps(what + " " + (program == options.program ? "program" : "ncurses") + " " + terminal, result);
  return result;
}

Pair RunPair(const std::string& terminal, const std::string& directory, const std::vector<std::string>& script,
             const std::string& what) {
  Pair pair;
  pair.program = Run(options.program, terminal, directory, script, what);
  pair.reference = Run(options.reference, terminal, directory, script, what);
  return pair;
}

// The median over the steps first..last (inclusive) of a count.
double MedianOf(const SessionResult& result, std::size_t first, std::size_t last,
                const std::function<double(const SessionStep&)>& count) {
  std::vector<double> values;
  for (std::size_t i = first; i <= last && i < result.steps.size(); ++i) values.push_back(count(result.steps[i]));
  return Median(values);
}

double Bytes(const SessionStep& step) { return static_cast<double>(step.bytes); }
double Writes(const SessionStep& step) { return static_cast<double>(step.writes); }

FigureRow Row(std::string figure, double measured, double limit, std::string unit, double target) {
  FigureRow row;
  row.figure = std::move(figure);
  row.measured = measured;
  row.limit = limit;
  row.unit = std::move(unit);
  row.target = target;
  return row;
}

void ByteFigures(const std::string& terminal, std::vector<FigureRow>& rows) {
  constexpr long kViewEntries = 60;
  const std::size_t lastPage = keys::kFirstPage + Pages(kViewEntries) - 1;
  const Pair view55 = RunPair(terminal, DataDirectory(kViewEntries, 55), ViewScript(kViewEntries), "view55");
  const Pair view70 = RunPair(terminal, DataDirectory(kViewEntries, 70), ViewScript(kViewEntries), "view70");
  const Pair search = RunPair(terminal, DataDirectory(kSearchEntries, 48), SearchScript(), "search");
  auto step = [](const Pair& pair, std::size_t i, const std::function<double(const SessionStep&)>& count) {
    return std::make_pair(MedianOf(pair.program, i, i, count), MedianOf(pair.reference, i, i, count));
  };
  auto later = [&](const Pair& pair, std::size_t first, std::size_t last,
                   const std::function<double(const SessionStep&)>& count) {
    return std::make_pair(MedianOf(pair.program, first, last, count), MedianOf(pair.reference, first, last, count));
  };
  auto add = [&](const std::string& figure, std::pair<double, double> counts, const std::string& unit) {
    rows.push_back(Row(figure + " (" + terminal + ")", counts.first, counts.second, unit, 1.0));
  };
  add("Title screen", step(view55, keys::kTitle, Bytes), "bytes");
  add("Category menu replacing the main menu", step(view55, keys::kMenuChange, Bytes), "bytes");
  add("Pointer move in a category menu", step(view55, keys::kPointerMove, Bytes), "bytes");
  add("Later View page, 55-character values", later(view55, keys::kFirstPage + 1, lastPage, Bytes), "bytes");
  add("Writes per later View page, 55-character values", later(view55, keys::kFirstPage + 1, lastPage, Writes),
      "writes");
  add("Later View page, 70-character values", later(view70, keys::kFirstPage + 1, lastPage, Bytes), "bytes");
  // From the fourth hit on, every hit scrolls the window by its seven rows.
  add("Search hit while the window scrolls", later(search, kFirstHit + 3, kFirstHit + kSearchEntries - 2, Bytes),
      "bytes");
  add("Search prompt screen", step(search, kSearchPrompt, Bytes), "bytes");
}

// The reference must show what the program shows: both run in tmux, and
// what the pane shows compared whenever they wait. tmux leaves erased cells
// out of what it reports, so the colours are compared only where nothing
// is erased in colour: on its own terminal type, which has no back-colour
// erase; on the others the characters are.
void CheckSameScreens(const std::string& terminal) {
  const bool colours = terminal.rfind("tmux", 0) == 0;
  struct Check {
    const char* what;
    long entries;
    int valueLength;
    std::vector<std::string> script;
  };
  std::vector<std::string> search = {" ", "4", "\r", "3", "\r", "e", "n", "t", "r", "y", "\r"};
  for (int hit = 2; hit <= 8 + 2; ++hit) search.push_back(" ");
  search.insert(search.end(), keys::kLeave.begin(), keys::kLeave.end());
  const Check checks[] = {{"View", 12, 70, ViewScript(12)}, {"Search", 8, 48, search}};
  for (const Check& check : checks) {
    const std::string directory = DataDirectory(check.entries, check.valueLength);
    std::string error;
    const std::vector<std::string> program = PaneCaptures(options.program, terminal, directory, check.script, colours, error);
    if (program.empty()) {
      std::fprintf(stderr, "terminal_bench: the program in tmux on %s: %s\n", terminal.c_str(), error.c_str());
      failed = true;
      continue;
    }
    const std::vector<std::string> reference = PaneCaptures(options.reference, terminal, directory, check.script, colours, error);
    if (reference.empty()) {
      std::fprintf(stderr, "terminal_bench: the reference in tmux on %s: %s\n", terminal.c_str(), error.c_str());
      failed = true;
      continue;
    }
    for (std::size_t i = 0; i < program.size() && i < reference.size(); ++i)
      if (program[i] != reference[i]) {
        std::fprintf(stderr, "terminal_bench: %s on %s: the reference shows another screen at wait %zu\n%s\n---\n%s\n",
                     check.what, terminal.c_str(), i, program[i].c_str(), reference[i].c_str());
        failed = true;
        break;
      }
    std::printf("%s on %s: the program and the reference show the same %s at all %zu waits\n", check.what,
                terminal.c_str(), colours ? "cells in the same colours" : "characters", program.size());
  }
}

void TimeFigures(const std::string& terminal, std::vector<FigureRow>& rows) {
  for (long entries : options.sizes) {
    const std::string directory = DataDirectory(entries, 0);
    const std::vector<std::string> script = ViewScript(entries);
    std::vector<double> program, reference;
    for (int run = 0; run < options.runs; ++run) {
      // The order alternates, so that neither always runs on the other's caches.
      const bool referenceFirst = run % 2 == 1;
      if (referenceFirst) reference.push_back(Run(options.reference, terminal, directory, script, "time").cpuSeconds);
      program.push_back(Run(options.program, terminal, directory, script, "time").cpuSeconds);
      if (!referenceFirst) reference.push_back(Run(options.reference, terminal, directory, script, "time").cpuSeconds);
    }
    rows.push_back(Row("CPU of View to the end, " + Thousands(entries) + " entries (" + terminal + ")",
                       Median(program) * 1e3, Median(reference) * 1e3, "ms", 1.5));
  }
}

bool TakeOption(const char* argument) {
  auto value = [argument](const char* name) { return OptionValue(argument, name); };
  if (const char* v = value("--program=")) options.program = v;
  else if (const char* v = value("--reference=")) options.reference = v;
  else if (const char* v = value("--terminals=")) options.terminals = Names(v);
  else if (const char* v = value("--sizes=")) options.sizes = NumberList(v);
  else if (const char* v = value("--runs=")) options.runs = std::max(1, std::atoi(v));
  else if (const char* v = value("--dir=")) options.directory = v;
  else if (std::strcmp(argument, "--quick") == 0) {
    options.sizes = {300};
    options.runs = 1;
  } else if (std::strcmp(argument, "--steps") == 0) options.steps = true;
  else return false;
  return true;
}

}  // namespace
}  // namespace orbilex::bench

int main(int argc, char** argv) {
  using namespace orbilex::bench;
  for (int i = 1; i < argc; ++i)
    if (!TakeOption(argv[i])) {
      std::fprintf(stderr, "terminal_bench: unknown option %s\n", argv[i]);
      return 2;
    }
  const std::string here = ExecutableDirectory();
  if (options.program.empty()) options.program = here + "/../orbilex";
  if (options.reference.empty()) options.reference = here + "/ncurses_reference";
  bool madeDirectory = false;
  if (options.directory.empty()) {
    char pattern[] = "/tmp/orbilex-terminal-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("terminal_bench: mkdtemp");
      return 1;
    }
    options.directory = pattern;
    madeDirectory = true;
  }
  std::vector<FigureRow> rows;
  for (const std::string& terminal : options.terminals) CheckSameScreens(terminal);
  for (const std::string& terminal : options.terminals) ByteFigures(terminal, rows);
  for (const std::string& terminal : options.terminals) TimeFigures(terminal, rows);
  if (madeDirectory) {
    const std::string command = "rm -rf '" + options.directory + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "terminal_bench: %s failed\n", command.c_str());
  }
  PrintFigureTable(rows);
  return failed ? 1 : 0;
}
