// The address-book operations on a large category, each measured beside
// the least its work can cost, and their peak memory on a very large
// category beside that on a small one. Prints a table of the ratios.
//
//   orbilex_bench [--entries=N] [--memory-entries=N] [--memory-small=N]
//                 [--dir=PATH] [--once] [--no-memory] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "addressbook/category_table.h"
#include "console/text_screen.h"
#include "kit/bench_files.h"
#include "kit/figure_table.h"
#include "kit/key_loop_backend.h"
#include "kit/operation_runs.h"
#include "kit/physical_limits.h"
#include "support/failure.h"
#include "support/file_system.h"

namespace orbilex::bench {
namespace {

struct Options {
  long entries = 100'000;
  long memoryEntries = 1'000'000;
  long memorySmall = 10;
  std::string directory;
  bool once = false;
  bool memory = true;
};

Options options;

// What a warm-up pass of each operation left for its limit to copy: the
// fsyncs it made, and for the report the bytes it wrote.
std::map<std::string, std::vector<SyncPoint>, std::less<>> syncPlans;
std::string reportBytes;

std::string Thousands(long n) {
  std::string digits = std::to_string(n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

void FreshDataFile(long entries) {
  ClearWorkDirectory();
  WriteDataFile(BenchDataFile(), entries);
}

// Runs the operation once; false (and the benchmark skipped) when it ended
// the program.
bool RunOnce(benchmark::State& state, const OperationRun& run, KeyLoopBackend& backend) {
  backend.Rewind();
  try {
    run.run();
    return true;
  } catch (const ProgramExit& exit) {
    TakeFailure();
    state.SkipWithError(("the operation ended the program with exit code " + std::to_string(exit.exitCode)).c_str());
    return false;
  }
}

void Operation(benchmark::State& state, const OperationRun* run) {
  FreshDataFile(options.entries);
  KeyLoopBackend backend(run->keys);
  InitTextScreen(backend);
  {
    // The warm-up pass notes the fsyncs the operation makes.
    SyncRecorder recorder(std::string(run->name == "report" ? BenchReportFile() : BenchDataFile()),
                          std::string(ScratchFile));
    SetFileSystem(&recorder);
    bool ran = RunOnce(state, *run, backend);
    SetFileSystem(nullptr);
    if (!ran) return;
    syncPlans[std::string(run->name)] = recorder.Plan();
    if (run->name == "report") reportBytes = FileBytes(BenchReportFile());
  }
  for (auto _ : state)
    if (!RunOnce(state, *run, backend)) return;
  state.SetLabel(Describe(syncPlans[std::string(run->name)], run->name == "report" ? "report file" : "data file"));
}

void ReadLimit(benchmark::State& state) {
  FreshDataFile(options.entries);
  for (auto _ : state) benchmark::DoNotOptimize(ReadOnce(BenchDataFile()));
}

void CopyLimit(benchmark::State& state, std::string operation) {
  FreshDataFile(options.entries);
  const std::vector<SyncPoint>& plan = syncPlans[operation];
  for (auto _ : state) CopyOutAndBack(BenchDataFile(), ScratchFile, plan);
  state.SetLabel(Describe(plan, "data file"));
}

void ReportLimit(benchmark::State& state) {
  ClearWorkDirectory();
  bool sync = !syncPlans["report"].empty();
  for (auto _ : state) WriteInBlocks(BenchReportFile(), reportBytes, 128, sync);
  state.SetLabel(std::to_string(reportBytes.size()) + " bytes" + (sync ? ", then fsync" : ""));
}

// Benchmark name -> milliseconds per pass (the median when repeated).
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
      std::string name = run.run_name.function_name;
      double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = ms;
      } else {
        last_[name] = ms;
      }
    }
  }
  // Nothing (0) when the benchmark did not run.
  double Milliseconds(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (auto it = last_.find(name); it != last_.end()) return it->second;
    return 0;
  }
  bool Failed() const { return failed_; }

 private:
  std::map<std::string, double> medians_, last_;
  bool failed_ = false;
};

const OperationRun kSearchReading{"search", "Search with an empty text", "\r ", FindOperationRun("search")->run};

struct TimedFigure {
  std::string figure, operation, limit;
};

std::vector<TimedFigure> RegisterTimedFigures() {
  std::vector<TimedFigure> figures;
  auto add = [](const std::string& name, auto&& function) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), function);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    if (options.once) b->Iterations(1);
  };
  std::string size = Thousands(options.entries) + " entries";
  for (const OperationRun& run : OperationRuns()) {
    std::string name(run.name);
    std::string operation = "Operation/" + name;
    add(operation, [&run](benchmark::State& state) { Operation(state, &run); });
    std::string limit;
    if (name == "add" || name == "delete") {
      limit = "CopyOutAndBack64K/" + name;
      add(limit, [name](benchmark::State& state) { CopyLimit(state, name); });
    } else if (name == "report") {
      limit = "Write128ByteBlocks/report";
      add(limit, ReportLimit);
    } else {
      limit = "ReadOnce64K/" + name;
      add(limit, ReadLimit);
    }
    figures.push_back({std::string(run.title) + " on " + size, operation, limit});
  }
  // Not a figure of its own: Search with an empty text tests no record, so
  // it measures what Search and View spend on the file and its records; the
  // rest of their time is the hit test's and the text screen's.
  add("Operation/search-reading", [](benchmark::State& state) { Operation(state, &kSearchReading); });
  return figures;
}

// The note under a figure that says where its time beyond the limit goes.
std::string Breakdown(const std::string& operation, const RecordingReporter& reporter) {
  double reading = reporter.Milliseconds("Operation/search-reading");
  double total = reporter.Milliseconds(operation);
  if (reading <= 0 || total <= 0) return "";
  char note[256];
  if (operation == "Operation/search") {
    std::snprintf(note, sizeof note, "reading the records (Search with an empty text) %.2f ms, the hit test %.2f ms",
                  reading, total - reading);
  } else if (operation == "Operation/view") {
    std::snprintf(note, sizeof note,
                  "reading the records (Search with an empty text) %.2f ms, the text screen %.2f ms: every "
                  "character written and every scroll of the list window, each call shown as it returns",
                  reading, total - reading);
  } else {
    return "";
  }
  return note;
}

std::string ExecutableDirectory() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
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
  auto value = [argument](const char* name) -> const char* {
    std::size_t length = std::strlen(name);
    return std::strncmp(argument, name, length) == 0 ? argument + length : nullptr;
  };
  if (const char* v = value("--entries=")) options.entries = std::atol(v);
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
    FigureRow row;
    row.figure = figure.figure;
    row.measured = reporter.Milliseconds(figure.operation);
    row.limit = reporter.Milliseconds(figure.limit);
    row.unit = "ms";
    row.note = Breakdown(figure.operation, reporter);
    if (row.measured > 0 && row.limit > 0) rows.push_back(row);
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
