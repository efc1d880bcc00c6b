#pragma once
// What the user sees while an operation waits for the address books, and
// what a recovery of a stopped rebuild did.
#include "records/address_book_lock.h"
#include "records/rebuild_recovery.h"

namespace orbilex {

// Takes the lock, showing the WorkingIndicator while another copy of the
// program makes it wait (Ctrl-C still ends the program). Once the wait is
// over the indicator is hidden again unless the caller had it shown already.
void HoldAddressBooks(AddressBookLock& lock, LockMode mode, bool indicatorWasShown = false);

// Tells the user in one MessageBox what the recovery did, with the cursor
// hidden; true when there was something to tell.
bool TellRecovery(const RecoveryResult& result);

// The recovery of a stopped rebuild before an Add or Delete (the caller
// holds the lock exclusively), told to the user.
bool RecoverAndTell();

// The recovery at start-up (unless another copy holds the lock), told to
// the user.
void RecoverAtStartUpAndTell();

}  // namespace orbilex
