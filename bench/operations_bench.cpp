// The address-book operations on a large category, each measured in turns
// with the least its work can cost, and their peak memory on a very large
// category beside that on a small one. Prints a table of the ratios.
//
//   orbilex_bench [--entries=N,N,...] [--memory-entries=N] [--memory-small=N]
//                 [--dir=PATH] [--once] [--no-memory] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "addressbook/category_table.h"
#include "console/text_screen.h"
#include "kit/bench_files.h"
#include "kit/bench_options.h"
#include "kit/figure_table.h"
#include "kit/key_loop_backend.h"
#include "kit/operation_runs.h"
#include "kit/physical_limits.h"
#include "records/scratch_copy.h"
#include "support/failure.h"
#include "support/file_system.h"

namespace orbilex::bench {
namespace {

struct Options {
  std::vector<long> entries{100'000};
  long memoryEntries = 1'000'000;
  long memorySmall = 10;
  std::string directory;
  bool once = false;
  bool memory = true;
};

Options options;

// The bytes of the report file the warm-up pass left, for the report's limit
// to write: taken from the file, so that the limit runs none of the
// report's code.
std::string reportBytes;

void FreshDataFile(long entries, int valueLength = 0) {
  ClearWorkDirectory();
  WriteDataFile(BenchDataFile(), entries, valueLength);
}

// Runs the operation once; false (and the benchmark skipped) when it ended
// the program.
bool RunOnce(benchmark::State& state, const OperationRun& run, KeyLoopBackend& backend) {
  backend.Rewind();
  try {
    run.run();
    return true;
  } catch (const ProgramExit& exit) {
    state.SkipWithError(("the operation ended the program with exit code " + std::to_string(exit.exitCode)).c_str());
    return false;
  }
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Passes every call to the operating system and counts the fsyncs made.
class SyncCounter : public FileSystem {
 public:
  int Fsync(int fd) override {
    ++count_;
    return FileSystem::Fsync(fd);
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

bool ChangesTheDataFile(std::string_view operation) { return operation == "add" || operation == "delete"; }

// Untimed, before and after each pass of Add or Delete and of its limit, so
// that the data file keeps its number of entries from pass to pass: the
// entry a Delete removes is put at the file's end before it, and after an
// Add the file's last record is cut off.
void BeforePass(std::string_view operation) {
  if (operation == "delete") AppendRecord(BenchDataFile(), BenchEntry());
}
void AfterPass(std::string_view operation) {
  if (operation == "add") DropLastRecord(BenchDataFile());
}

// The least the operation's work can cost, on the same files. The report's
// limit makes an fsync when the report made one (reportSyncs, from its
// first pass).
std::function<void()> LimitOf(std::string_view operation, int reportSyncs, std::string& label) {
  if (ChangesTheDataFile(operation)) {
    const bool add = operation == "add";
    label = std::string("beside: the floor of a crash-safe rebuild, the data file copied out to the scratch file, a ") +
            "marker, the data file written anew " + (add ? "with a record more" : "without its last record") +
            ", in 64 KiB blocks; 5 fsyncs";
    std::span<const std::uint8_t> front;
    if (add) front = BenchEntry().Stored();
    return [front] { CrashSafeRebuildFloor(BenchDataFile(), ScratchFile, front); };
  }
  if (operation == "report") {
    // The report's work at the least: its data file read once, the same
    // bytes written, each in 64 KiB blocks, and the same fsync.
    bool sync = reportSyncs > 0;
    label = "beside: the data file read once and the " + std::to_string(reportBytes.size()) +
            " report bytes written, in 64 KiB blocks" + (sync ? ", then fsync" : "");
    return [sync] {
      benchmark::DoNotOptimize(ReadOnce(BenchDataFile()));
      WriteInBlocks(BenchReportFile(), reportBytes, sync);
    };
  }
  label = "beside: the data file read once in 64 KiB blocks";
  return [] { benchmark::DoNotOptimize(ReadOnce(BenchDataFile())); };
}

// The operation and its limit in turns, on the same files under the same
// conditions; the time of the benchmark is the operation's, and the medians
// of both are kept as counters. The order within a turn alternates, so that
// neither always finds the caches as the other left them.
void Figure(benchmark::State& state, const OperationRun* run, long entries) {
  FreshDataFile(entries, run->valueLength);
  KeyLoopBackend backend(run->keys);
  InitTextScreen(backend);
  const std::string_view operation = run->name;
  // One untimed pass of each first. Only the report's is watched: its limit
  // writes the bytes it wrote, with an fsync where it made one.
  int reportSyncs = 0;
  {
    SyncCounter counter;
    if (operation == "report") SetFileSystem(&counter);
    BeforePass(operation);
    bool ran = RunOnce(state, *run, backend);
    SetFileSystem(nullptr);
    if (!ran) return;
    AfterPass(operation);
    reportSyncs = counter.Count();
    if (operation == "report") reportBytes = FileBytes(BenchReportFile());
  }
  std::string label;
  std::function<void()> limit = LimitOf(operation, reportSyncs, label);
  auto timedLimit = [&limit, operation] {
    BeforePass(operation);
    Clock::time_point start = Clock::now();
    limit();
    const double seconds = Since(start);
    AfterPass(operation);
    return seconds;
  };
  timedLimit();
  std::vector<double> operationTimes, limitTimes;
  bool limitFirst = false;
  for (auto _ : state) {
    if (limitFirst) limitTimes.push_back(timedLimit());
    BeforePass(operation);
    Clock::time_point start = Clock::now();
    if (!RunOnce(state, *run, backend)) return;
    operationTimes.push_back(Since(start));
    AfterPass(operation);
    state.SetIterationTime(operationTimes.back());
    if (!limitFirst) limitTimes.push_back(timedLimit());
    limitFirst = !limitFirst;
  }
  state.counters["operation_ms"] = Median(operationTimes) * 1e3;
  state.counters["limit_ms"] = Median(limitTimes) * 1e3;
  state.SetLabel(label);
}

// Benchmark name -> the medians of the operation and its limit (of the
// repetitions' medians when repeated).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed_ = true;
        continue;
      }
      auto counter = [&run](const char* name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
      };
      Pair pair{counter("operation_ms"), counter("limit_ms")};
      std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = pair;
      } else {
        last_[name] = pair;
      }
    }
  }
  struct Pair {
    double operation = 0, limit = 0;  // milliseconds; 0 when not run
  };
  Pair Milliseconds(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (auto it = last_.find(name); it != last_.end()) return it->second;
    return {};
  }
  bool Failed() const { return failed_; }

 private:
  std::map<std::string, Pair> medians_, last_;
  bool failed_ = false;
};

// Not a figure of its own: Search with an empty text tests no record, so
// it measures what Search and View spend on the file and its records; the
// rest of their time is the hit test's and the text screen's.
const OperationRun kSearchReading{"search", "Search with an empty text", "\r ", FindOperationRun("search")->run};

// Search with no hit over a table of texts: whose first and last letters
// are common in the descriptions, of one letter, and over descriptions of
// 70 characters of words.
const OperationRun kSearchTexts[] = {
    {"search", "Search with no hit, \"Benchmark Entry\"", "Benchmark Entry\r ", FindOperationRun("search")->run},
    {"search", "Search with no hit, \"a typical Description\"", "a typical Description\r ",
     FindOperationRun("search")->run},
    {"search", "Search with no hit, \"Z\"", "Z\r ", FindOperationRun("search")->run},
    {"search", "Search with no hit, 70-character word descriptions", "no such text\r ",
     FindOperationRun("search")->run, 70},
};

struct TimedFigure {
  std::string figure, benchmark;
  long entries;
  double target;  // the most the figure may be of its limit
};

// The limits of the report, Add and Delete are the whole of their work at
// the least (the reading and the writing, and for a change the fsyncs of a
// crash-safe rebuild), so they must come closer to them than Search and
// View, whose limit leaves out their tests and their screen, to theirs.
double RatioTarget(std::string_view operation) {
  return operation == "report" || ChangesTheDataFile(operation) ? 1.3 : 1.5;
}

// The figures, named "Figure/NAME/ENTRIES": every figure at the largest
// size, Add and Delete (whose targets hold at every size) at each.
std::vector<TimedFigure> RegisterTimedFigures() {
  std::vector<TimedFigure> figures;
  auto add = [](const std::string& name, const OperationRun* run, long entries) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
        name.c_str(), [run, entries](benchmark::State& state) { Figure(state, run, entries); });
    b->Unit(benchmark::kMillisecond)->UseManualTime();
    if (options.once) b->Iterations(1);
  };
  const long largest = *std::max_element(options.entries.begin(), options.entries.end());
  for (long entries : options.entries) {
    const std::string size = Thousands(entries) + " entries";
    const std::string suffix = "/" + std::to_string(entries);
    for (const OperationRun& run : OperationRuns()) {
      if (entries != largest && run.name != "add" && run.name != "delete") continue;
      std::string name = "Figure/" + std::string(run.name) + suffix;
      add(name, &run, entries);
      figures.push_back({std::string(run.title) + " on " + size, name, entries, RatioTarget(run.name)});
    }
    if (entries != largest) continue;
    int text = 0;
    for (const OperationRun& run : kSearchTexts) {
      const std::string name = "Figure/search-text-" + std::to_string(++text) + suffix;
      add(name, &run, entries);
      figures.push_back({std::string(run.title) + " on " + size, name, entries, RatioTarget(run.name)});
    }
    add("Figure/search-reading" + suffix, &kSearchReading, entries);
  }
  return figures;
}

// The note under a figure that says where its time beyond the limit goes.
// The parts are given in multiples of each run's own limit, as the runs of
// Search with an empty text and of the figure are apart in time.
std::string Breakdown(const TimedFigure& figure, const RecordingReporter& reporter) {
  const std::string suffix = "/" + std::to_string(figure.entries);
  const std::string& benchmark = figure.benchmark;
  const RecordingReporter::Pair reading = reporter.Milliseconds("Figure/search-reading" + suffix);
  const RecordingReporter::Pair total = reporter.Milliseconds(benchmark);
  if (reading.operation <= 0 || reading.limit <= 0 || total.operation <= 0 || total.limit <= 0) return "";
  const double readingRatio = reading.operation / reading.limit;
  const double rest = total.operation / total.limit - readingRatio;
  char note[256];
  if (benchmark == "Figure/search" + suffix) {
    std::snprintf(note, sizeof note,
                  "reading the records (Search with an empty text) %.2fx the limit, the hit test %.2fx", readingRatio,
                  rest);
  } else if (benchmark == "Figure/view" + suffix) {
    std::snprintf(note, sizeof note,
                  "reading the records (Search with an empty text) %.2fx the limit, the text screen %.2fx: every "
                  "character written and every scroll of the list window, each call shown as it returns",
                  readingRatio, rest);
  } else {
    return "";
  }
  return note;
}

// Peak memory of the operation in a fresh process, in KiB.
double PeakMemory(const std::string& probe, const OperationRun& run) {
  std::string command = "'" + probe + "' " + std::string(run.name);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  long kib = -1;
  if (!pipe || std::fscanf(pipe.get(), "%ld", &kib) != 1) throw std::runtime_error(command + " gave no figure");
  return static_cast<double>(kib);
}

std::vector<FigureRow> MemoryFigures() {
  std::string probe = ExecutableDirectory() + "/orbilex_memory_probe";
  std::map<std::string, double> small, large;
  for (long entries : {options.memorySmall, options.memoryEntries}) {
    FreshDataFile(entries);
    for (const OperationRun& run : OperationRuns())
      (entries == options.memorySmall ? small : large)[std::string(run.name)] = PeakMemory(probe, run);
  }
  std::vector<FigureRow> rows;
  for (const OperationRun& run : OperationRuns()) {
    FigureRow row;
    row.figure = "Peak memory of " + std::string(run.title) + ", " + Thousands(options.memoryEntries) + " vs " +
                 Thousands(options.memorySmall);
    row.measured = large[std::string(run.name)];
    row.limit = small[std::string(run.name)];
    row.unit = "KiB";
    row.kind = FigureRow::Kind::Allowance;
    row.target = 1024;
    rows.push_back(row);
  }
  return rows;
}

bool TakeOption(const char* argument) {
  auto value = [argument](const char* name) { return OptionValue(argument, name); };
  if (const char* v = value("--entries=")) options.entries = NumberList(v);
  else if (const char* v = value("--memory-entries=")) options.memoryEntries = std::atol(v);
  else if (const char* v = value("--memory-small=")) options.memorySmall = std::atol(v);
  else if (const char* v = value("--dir=")) options.directory = v;
  else if (std::strcmp(argument, "--once") == 0) options.once = true;
  else if (std::strcmp(argument, "--no-memory") == 0) options.memory = false;
  else return false;
  return true;
}

}  // namespace
}  // namespace orbilex::bench

int main(int argc, char** argv) {
  using namespace orbilex::bench;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i)
    if (i == 0 || !TakeOption(argv[i])) rest.push_back(argv[i]);
  if (options.directory.empty()) options.directory = "/var/tmp/orbilex-bench-" + std::to_string(::getpid());
  std::string error;
  if (!EnterWorkDirectory(options.directory, error)) {
    std::fprintf(stderr, "orbilex_bench: %s\n", error.c_str());
    return 1;
  }

  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  std::vector<TimedFigure> timed = RegisterTimedFigures();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<FigureRow> rows;
  for (const TimedFigure& figure : timed) {
    RecordingReporter::Pair pair = reporter.Milliseconds(figure.benchmark);
    if (pair.operation <= 0 || pair.limit <= 0) continue;
    FigureRow row;
    row.figure = figure.figure;
    row.measured = pair.operation;
    row.limit = pair.limit;
    row.unit = "ms";
    row.target = figure.target;
    row.note = Breakdown(figure, reporter);
    rows.push_back(row);
  }
  int status = reporter.Failed() ? 1 : 0;
  if (options.memory) {
    try {
      std::vector<FigureRow> memory = MemoryFigures();
      rows.insert(rows.end(), memory.begin(), memory.end());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orbilex_bench: %s\n", e.what());
      status = 1;
    }
  }
  ClearWorkDirectory();
  LeaveWorkDirectory();
  ::rmdir(options.directory.c_str());
  PrintFigureTable(rows);
  return status;
}
