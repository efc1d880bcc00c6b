#pragma once
// The address books as the command line's modes use them: the lock taken
// as the full-screen operations take it, with a word on standard error
// while another copy makes it wait, and whatever a stopped rebuild left put
// back before anything is read.
#include <functional>

#include "records/address_book_lock.h"
#include "records/address_file.h"
#include "records/category.h"
#include "records/rebuild_recovery.h"
#include "shell/command_streams.h"

namespace orbilex {

// Takes the lock, saying so while another copy holds it.
void HoldTelling(AddressBookLock& lock, LockMode mode, const CommandStreams& streams);

// Says what the recovery did, if anything.
void TellRecovery(const RecoveryResult& result, const CommandStreams& streams);

// Holds the lock with nothing of a stopped rebuild left: what one left is
// first put back under the lock held exclusively, and told.
void HoldRecovered(AddressBookLock& lock, LockMode mode, const CommandStreams& streams);

// Each entry of the category's data file, in order; none when it has no
// data file.
void ForEachEntry(Category category, const std::function<void(RecordView)>& take);

}  // namespace orbilex
