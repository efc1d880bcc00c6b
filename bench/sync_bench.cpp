// The command line's sync of the E-Mail book with a vdir, the built program
// run as a user runs it, each figure measured in turns with its reference:
// a first sync of a vdir of cards into an empty book beside the time to
// read every card file once plus an import's I/O floor, and a sync that
// finds nothing changed beside the time to list the vdir and stat each
// file. Both references are computed by the benchmark's own code. Prints a
// table of the ratios.
//
//   orbilex_sync_bench [--cards=N] [--runs=N] [--dir=PATH] [--orbilex=PATH]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/bench_files.h"
#include "kit/bench_options.h"
#include "kit/figure_table.h"
#include "kit/physical_limits.h"
#include "kit/timed_turns.h"
#include "kit/vdir_files.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/import_journal.h"

namespace orbilex::bench {
namespace {

struct Options {
  long cards = 10'000;
  int runs = 5;
  std::string directory;
  std::string orbilex;  // default: the program of this build
};

Options options;
// The work directory's files: the program's address books (its -C
// directory), the vdir, and the floor's files under names the program does
// not know.
const std::string kBooks = "orbilex-books";
const std::string kVdir = "vdir";
const std::string kFloorJournal = "FLOOR.IMP";
const std::string kFloorData = "FLOOR.DAT";
const std::string kErrors = "errors.txt";

double SecondsOf(void (*work)()) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Sync() {
  // -C makes the books' directory the current one: the vdir is named whole.
  return RunOrThrow({options.orbilex, "-C", kBooks, "sync", WorkDirectoryPath() + "/" + kVdir}, "/dev/null", kErrors)
      .seconds;
}

// The first sync: into empty address books, with no memory of a sync.
double FirstSync() {
  ClearDirectory(kBooks);
  return Sync();
}

long long DataBytes() { return static_cast<long long>(options.cards) * kRecordSize; }
// The journal is its head and checksum (its size with no entries) and the
// records.
long long JournalBytes() { return static_cast<long long>(EncodeImportJournal(ImportEntries{}).size()) + DataBytes(); }

// Every card file read once, then the I/O floor of an import of as many
// entries (its input read apart, as the card files were): a file of the
// journal's size and one of the data file's, each synced, and the directory
// synced.
void FirstSyncFloor() {
  ::unlink(kFloorJournal.c_str());
  ::unlink(kFloorData.c_str());
  ReadEveryFile(kVdir);
  ImportFloor("/dev/null", kFloorJournal, JournalBytes(), kFloorData, DataBytes());
}

void ListAndStatVdir() {
  if (ListAndStat(kVdir) != options.cards) throw std::runtime_error("the vdir does not hold every card");
}

// A figure measured with nothing left out counts for nothing: every card
// gave its entry, and no card was written or removed.
void ExpectInStep() {
  const std::string dataFile = kBooks + "/" + std::string(StorageOf(Category::Email).dataFile);
  if (FileSize(dataFile) != DataBytes())
    throw std::runtime_error(dataFile + " holds " + std::to_string(FileSize(dataFile)) + " bytes, not " +
                             std::to_string(DataBytes()));
  if (const long cards = CountCardFiles(kVdir); cards != options.cards)
    throw std::runtime_error(kVdir + " holds " + std::to_string(cards) + " cards, not " +
                             std::to_string(options.cards));
}

// A sync in step says one line, its counts, and nothing of a change.
void ExpectNothingSaid() {
  const std::string said = FileBytes(kErrors);
  if (std::count(said.begin(), said.end(), '\n') != 1)
    throw std::runtime_error("a sync that finds nothing changed said: " + said);
}

std::vector<FigureRow> SyncFigures() {
  WriteVdir(kVdir, options.cards);
  const std::string cards = Thousands(options.cards) + " cards";
  const Medians first = InTurns(options.runs, FirstSync, [] { return SecondsOf(FirstSyncFloor); });
  ExpectInStep();
  const Medians unchanged = InTurns(options.runs, Sync, [] { return SecondsOf(ListAndStatVdir); });
  ExpectInStep();
  ExpectNothingSaid();
  std::vector<FigureRow> rows;
  rows.push_back(TimeRow("First sync of " + cards + ", beside its floor", first, 3.0,
                         "beside: each card file read once, then an import's I/O floor for " + cards + ": " +
                             Thousands(JournalBytes()) + " bytes (the journal) and " + Thousands(DataBytes()) +
                             " (the data file) written in 64 KiB blocks, each synced, and the directory synced; " +
                             RunsNote(options.runs)));
  rows.push_back(TimeRow("Sync of " + cards + " in step, beside list and stat", unchanged, 3.0,
                         "beside: the vdir listed and each file stat'ed, in this process; the cards dated a day "
                         "back; " + RunsNote(options.runs)));
  ClearDirectory(kBooks);
  ClearDirectory(kVdir);
  for (const std::string& file : {kFloorJournal, kFloorData, kErrors}) ::unlink(file.c_str());
  return rows;
}

bool TakeOption(const char* argument) {
  auto value = [argument](const char* name) { return OptionValue(argument, name); };
  if (const char* v = value("--cards=")) options.cards = std::max(1L, std::atol(v));
  else if (const char* v = value("--runs=")) options.runs = std::max(1, std::atoi(v));
  else if (const char* v = value("--dir=")) options.directory = v;
  else if (const char* v = value("--orbilex=")) options.orbilex = v;
  else return false;
  return true;
}

}  // namespace
}  // namespace orbilex::bench

int main(int argc, char** argv) {
  using namespace orbilex::bench;
  for (int i = 1; i < argc; ++i)
    if (!TakeOption(argv[i])) {
      std::fprintf(stderr, "usage: %s [--cards=N] [--runs=N] [--dir=PATH] [--orbilex=PATH]\n", argv[0]);
      return 2;
    }
  if (options.orbilex.empty()) options.orbilex = ExecutableDirectory() + "/../orbilex";
  if (options.directory.empty()) options.directory = "/var/tmp/orbilex-sync-bench-" + std::to_string(::getpid());
  std::string error;
  if (!EnterWorkDirectory(options.directory, error)) {
    std::fprintf(stderr, "orbilex_sync_bench: %s\n", error.c_str());
    return 1;
  }
  ::mkdir(kBooks.c_str(), 0755);

  std::vector<FigureRow> rows;
  bool measured = true;
  try {
    rows = SyncFigures();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbilex_sync_bench: %s\n", e.what());
    measured = false;
  }
  RemoveWorkDirectory(options.directory, {kBooks, kVdir});
  PrintFigureTable(rows);
  return measured ? 0 : 1;
}
