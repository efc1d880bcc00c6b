#pragma once
// Recovery of a rebuild that was stopped. Add and Delete rebuild a data
// file through the one scratch file, and while they do the owner marker
// tells whose it is and how far they got. A scratch file left over by a
// stop (Ctrl-C, a kill, a failure, a power cut) is never overwritten: its
// entries go back into the category they came from, and the scratch file
// and the marker are removed only once that is on disk. A scratch file
// whose owner cannot be told for certain (every spelling of the name but
// the one the marker's rebuild used, or all of them when there is no whole
// marker) is kept under the first free name from "ORBLEX.K00" to
// "ORBLEX.K99", which nothing overwrites and which stays readable as a data
// file. An Add that cannot be finished for lack of room is rolled back to
// the old entries, which are all in the scratch file. In a directory that
// cannot be written nothing is touched. The recovery shows nothing: it
// returns what it did, and the caller tells the user. Every step is durable
// before the next, and a stop during the recovery is recovered by the next
// one.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/address_book_lock.h"
#include "records/category.h"
#include "support/failure.h"

namespace orbilex {

struct RecoveryResult {
  enum class Outcome {
    Nothing,     // nothing was left over, or nothing needed putting back
    Restored,    // the entries went back into their category
    RolledBack,  // an Add could not be finished for lack of room: its
                 // category has its old entries, the new entry was not added
    LeftAsIs,    // the directory cannot be written: nothing was touched
  };
  Outcome outcome = Outcome::Nothing;
  // Scratch files of unknown owner, each under the name it is kept as.
  std::vector<std::string> keptAs;
  // LeftAsIs: the files found (scratch files and markers, as spelled), and
  // the failure with which adding or deleting stops meanwhile.
  std::vector<std::string> leftAsIs;
  Failure cannotWrite;
};

// Whether a stopped rebuild, import or sync (or one under way, while
// another copy holds the lock exclusively) has left a scratch file, an
// owner marker, an import's journal or the draft of a sync's state: a
// reader that finds none while it holds the lock shared sees every
// category whole.
bool RebuildLeftOver();

// Puts back what a stopped rebuild left, removes the draft of a sync's
// state (records/sync_state), then carries through an import that was
// stopped (records/import_journal); the caller holds the AddressBookLock
// exclusively.
RecoveryResult RecoverInterruptedRebuild();

// At start-up: the recovery, unless another copy of the program holds the
// lock (its rebuild is not stopped, only under way).
RecoveryResult RecoverAtStartUp();

}  // namespace orbilex
