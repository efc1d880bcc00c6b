// The command line's import and export run as a user runs them, the built
// program in a process of its own, each measured in turns with its
// reference: the import of a vCard file and the export to vCard beside
// abook's conversions of the same cards, and the import of a large TSV list
// beside its I/O floor, with that import's peak memory beside its bound.
// Prints a table of the ratios.
//
//   orbilex_exchange_bench [--cards=N] [--entries=N] [--runs=N] [--dir=PATH]
//                          [--orbilex=PATH] [--abook=PATH]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/bench_files.h"
#include "kit/bench_options.h"
#include "kit/child_run.h"
#include "kit/exchange_inputs.h"
#include "kit/figure_table.h"
#include "kit/physical_limits.h"
#include "kit/timed_turns.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/import_journal.h"

namespace orbilex::bench {
namespace {

struct Options {
  long cards = 100'000;
  long entries = 1'000'000;
  int runs = 5;
  std::string directory;
  std::string orbilex;  // default: the program of this build
  std::string abook = "abook";
};

Options options;
// The work directory's files: the inputs, the program's address books (its
// -C directory), abook's address book, the exported cards, and the floor's
// files under names the program does not know.
const std::string kCards = "cards.vcf";
const std::string kLinks = "links.tsv";
const std::string kBooks = "orbilex-books";
const std::string kAbookFolder = "abook-book";
const std::string kAbookBook = kAbookFolder + "/addressbook";
const std::string kOrbilexCards = "orbilex-export.vcf";
const std::string kAbookCards = "abook-export.vcf";
const std::string kFloorJournal = "FLOOR.IMP";
const std::string kFloorData = "FLOOR.DAT";
const std::string kErrors = "errors.txt";

ChildRun Run(const std::vector<std::string>& command, const std::string& output = "/dev/null") {
  return RunOrThrow(command, output, kErrors);
}

Medians InTurns(const std::function<double()>& measured, const std::function<double()>& reference) {
  return orbilex::bench::InTurns(options.runs, measured, reference);
}

// The import into empty address books, as into a fresh directory.
ChildRun ImportIntoNewBooks(const std::string& input) {
  ClearDirectory(kBooks);
  // -C makes the books' directory the current one: the input is named whole.
  return Run({options.orbilex, "-C", kBooks, "import", WorkDirectoryPath() + "/" + input});
}

double AbookImport() {
  ::unlink(kAbookBook.c_str());
  return Run({options.abook, "--convert", "--informat", "vcard", "--infile", kCards, "--outformat", "abook",
              "--outfile", kAbookBook})
      .seconds;
}

double OrbilexExport() {
  ::unlink(kOrbilexCards.c_str());
  return Run({options.orbilex, "-C", kBooks, "export", "--format=vcard"}, kOrbilexCards).seconds;
}

double AbookExport() {
  ::unlink(kAbookCards.c_str());
  return Run({options.abook, "--convert", "--informat", "abook", "--infile", kAbookBook, "--outformat", "vcard",
              "--outfile", kAbookCards})
      .seconds;
}

// A figure measured with nothing left out counts for nothing: every card
// and entry must have gone in and come out.
void ExpectStored(Category category, long entries) {
  const std::string dataFile = kBooks + "/" + std::string(StorageOf(category).dataFile);
  const long long expected = static_cast<long long>(entries) * kRecordSize;
  if (FileSize(dataFile) != expected)
    throw std::runtime_error(dataFile + " holds " + std::to_string(FileSize(dataFile)) + " bytes, not " +
                             std::to_string(expected));
}

void ExpectCards(const std::string& file, long cards) {
  if (const long found = CountCards(file); found != cards)
    throw std::runtime_error(file + " holds " + std::to_string(found) + " cards, not " + std::to_string(cards));
}

std::string RunsNote() { return orbilex::bench::RunsNote(options.runs); }

std::vector<FigureRow> VcardFigures() {
  WriteCardsFile(kCards, options.cards);
  const std::string cards = Thousands(options.cards) + " cards";
  const Medians imports = InTurns([] { return ImportIntoNewBooks(kCards).seconds; }, AbookImport);
  ExpectStored(Category::Email, options.cards);
  const Medians exports = InTurns(OrbilexExport, AbookExport);
  ExpectCards(kOrbilexCards, options.cards);
  ExpectCards(kAbookCards, options.cards);
  std::vector<FigureRow> rows;
  rows.push_back(TimeRow("vCard import of " + cards + ", beside abook", imports, 1.0,
                         "beside: abook --convert --informat vcard --outformat abook, the same cards into a new "
                         "address book; " + RunsNote()));
  rows.push_back(TimeRow("vCard export of " + cards + ", beside abook", exports, 1.0,
                         "beside: abook --convert --informat abook --outformat vcard, its book of the same cards "
                         "written out; " + RunsNote()));
  ClearDirectory(kBooks);
  ClearDirectory(kAbookFolder);
  for (const std::string& file : {kCards, kOrbilexCards, kAbookCards}) ::unlink(file.c_str());
  return rows;
}

// At most 64 MiB whatever the input's size, and 128 bytes more for each
// entry stored, old and new.
double MemoryBoundKiB(long storedEntries) { return 64 * 1024 + 128.0 * static_cast<double>(storedEntries) / 1024; }

double ImportFloorSeconds(long long journalBytes, long long dataBytes) {
  ::unlink(kFloorJournal.c_str());
  ::unlink(kFloorData.c_str());
  const auto start = std::chrono::steady_clock::now();
  ImportFloor(kLinks, kFloorJournal, journalBytes, kFloorData, dataBytes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<FigureRow> LinkImportFigures() {
  WriteLinksFile(kLinks, options.entries);
  const std::string entries = Thousands(options.entries) + " entries";
  const long long dataBytes = static_cast<long long>(options.entries) * kRecordSize;
  // The journal of that many entries, as the import writes it.
  const long long journalBytes = static_cast<long long>(ImportJournalSize(static_cast<std::uint64_t>(options.entries)));
  long peakKiB = 0;
  const Medians imports = InTurns(
      [&peakKiB] {
        const ChildRun run = ImportIntoNewBooks(kLinks);
        peakKiB = std::max(peakKiB, run.peakResidentKiB);
        return run.seconds;
      },
      [=] { return ImportFloorSeconds(journalBytes, dataBytes); });
  ExpectStored(Category::Www, options.entries);
  std::vector<FigureRow> rows;
  rows.push_back(TimeRow("TSV import of " + entries + ", beside its I/O floor", imports, 4.0,
                         "beside: the TSV file read once, then " + Thousands(journalBytes) +
                             " bytes (the journal) and " + Thousands(dataBytes) +
                             " (the data file) written in 64 KiB blocks, each synced, and the directory synced; " +
                             RunsNote()));
  FigureRow memory;
  memory.figure = "Peak memory of that import, beside the bound";
  memory.measured = static_cast<double>(peakKiB);
  memory.limit = MemoryBoundKiB(options.entries);
  memory.unit = "KiB";
  memory.target = 1.0;
  memory.note = "the largest resident high-water mark (wait4's ru_maxrss) of its runs, beside 64 MiB + 128 bytes "
                "for each of the " + entries + " stored";
  rows.push_back(memory);
  ClearDirectory(kBooks);
  for (const std::string& file : {kLinks, kFloorJournal, kFloorData}) ::unlink(file.c_str());
  return rows;
}

bool TakeOption(const char* argument) {
  auto value = [argument](const char* name) { return OptionValue(argument, name); };
  if (const char* v = value("--cards=")) options.cards = std::atol(v);
  else if (const char* v = value("--entries=")) options.entries = std::atol(v);
  else if (const char* v = value("--runs=")) options.runs = std::max(1, std::atoi(v));
  else if (const char* v = value("--dir=")) options.directory = v;
  else if (const char* v = value("--orbilex=")) options.orbilex = v;
  else if (const char* v = value("--abook=")) options.abook = v;
  else return false;
  return true;
}

// Takes every argument as an option; false, the usage written, at the
// first that is none.
bool TakeOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!TakeOption(argv[i])) {
      std::fprintf(stderr,
                   "usage: %s [--cards=N] [--entries=N] [--runs=N] [--dir=PATH] [--orbilex=PATH] [--abook=PATH]\n",
                   argv[0]);
      return false;
    }
  return true;
}

// Runs one group of figures; false, having said why, when it failed.
bool Measure(std::vector<FigureRow> (*figures)(), std::vector<FigureRow>& rows) {
  try {
    std::vector<FigureRow> more = figures();
    rows.insert(rows.end(), more.begin(), more.end());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbilex_exchange_bench: %s\n", e.what());
    return false;
  }
}

}  // namespace
}  // namespace orbilex::bench

int main(int argc, char** argv) {
  using namespace orbilex::bench;
  if (!TakeOptions(argc, argv)) return 2;
  if (options.orbilex.empty()) options.orbilex = ExecutableDirectory() + "/../orbilex";
  if (options.directory.empty())
    options.directory = "/var/tmp/orbilex-exchange-bench-" + std::to_string(::getpid());
  std::string error;
  if (!EnterWorkDirectory(options.directory, error)) {
    std::fprintf(stderr, "orbilex_exchange_bench: %s\n", error.c_str());
    return 1;
  }
  // abook reads its settings from the home directory: an empty one here
  // gives it its defaults.
  ::setenv("HOME", WorkDirectoryPath().c_str(), 1);
  for (const std::string& folder : {kBooks, kAbookFolder}) ::mkdir(folder.c_str(), 0755);

  std::vector<FigureRow> rows;
  bool measured = Measure(VcardFigures, rows);
  measured = Measure(LinkImportFigures, rows) && measured;

  RemoveWorkDirectory(options.directory, {kBooks, kAbookFolder});
  PrintFigureTable(rows);
  return measured ? 0 : 1;
}
