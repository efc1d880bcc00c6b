#pragma once
// How an operation gets at the address books: the lock, the wait for it,
// and the recovery of whatever a stopped rebuild left, told to the user.
#include "records/address_book_lock.h"
#include "records/rebuild_recovery.h"

namespace orbilex {

// Takes the lock for an operation, showing the WorkingIndicator while
// another copy of the program makes it wait (Ctrl-C still ends the
// program, and so does a terminal that goes away meanwhile). Once the wait
// is over the indicator is hidden again unless the caller had it shown
// already. Whatever a stopped rebuild left is then put back, under the lock
// held exclusively, and told to the user, before the operation reads or
// rebuilds anything: a reader takes the lock exclusively for that while,
// then shared again. Where the directory cannot be written, that is told
// once, and reading goes on while adding or deleting stops with the
// failure code. True when something was told.
bool HoldAddressBooks(AddressBookLock& lock, LockMode mode, bool indicatorWasShown = false);

// Tells the user what the recovery did, one MessageBox for each thing,
// with the cursor hidden; true when there was something to tell.
bool TellRecovery(const RecoveryResult& result);

// The recovery at start-up (unless another copy holds the lock), told to
// the user.
void RecoverAtStartUpAndTell();

}  // namespace orbilex
