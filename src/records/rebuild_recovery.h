#pragma once
// Recovery of a rebuild that was stopped. Add and Delete rebuild a data
// file through the one scratch file, and while they do the owner marker
// tells whose it is and how far they got. A scratch file left over by a
// stop (Ctrl-C, a kill, a failure, a power cut) is never overwritten: its
// entries go back into the category they came from, and the scratch file
// and the marker are removed only once that is on disk. A scratch file
// whose owner cannot be told for certain is kept under the first free name
// from "ORBLEX.K00" to "ORBLEX.K99", which nothing overwrites and which
// stays readable as a data file. The recovery shows nothing: it returns
// what it did, and the caller tells the user. Every step is durable before
// the next, and a stop during the recovery is recovered by the next one.
#include <array>
#include <string>
#include <string_view>

#include "records/category.h"

namespace orbilex {

// The data file of each category, in the order of Category.
using DataFileNames = std::array<std::string_view, kCategoryCount>;

struct RecoveryResult {
  enum class Outcome {
    Nothing,   // nothing was left over, or nothing needed putting back
    Restored,  // the entries went back into their category
    Kept,      // a scratch file of unknown owner was kept as keptAs
  };
  Outcome outcome = Outcome::Nothing;
  std::string keptAs;
};

// Puts back what a stopped rebuild left, then carries through an import
// that was stopped (records/import_journal); the caller holds the
// AddressBookLock exclusively.
RecoveryResult RecoverInterruptedRebuild(const DataFileNames& dataFiles);

// True when a stopped rebuild or import left files for the recovery to put
// back: a reader that finds none while it holds the lock shared sees every
// category whole.
bool StoppedRebuildLeft();

// At start-up: the recovery, unless another copy of the program holds the
// lock (its rebuild is not stopped, only under way).
RecoveryResult RecoverAtStartUp(const DataFileNames& dataFiles);

}  // namespace orbilex
