#pragma once
// The one way into the address books: the lock, taken with nothing of a
// stopped rebuild left. Storage shows nothing; what the user meets while
// it waits for another copy, and what it is told of a recovery, is the
// caller's, through a small table of callbacks.
#include "records/address_book_lock.h"
#include "records/rebuild_recovery.h"

namespace orbilex {

class BookCallbacks {
 public:
  // Another copy makes the lock wait: called when the wait begins, after
  // each signal that interrupts it (so that a break or stop asked for
  // meanwhile is acted on) and at least once in every kLockWaitInterval
  // (so that a terminal that went away is noticed).
  virtual void Waiting() = 0;
  // The wait is over and the lock held, before any file is touched.
  virtual void Waited() = 0;
  // What a recovery did; true when anything was told.
  virtual bool Tell(const RecoveryResult& result) = 0;

 protected:
  ~BookCallbacks() = default;
};

// Takes the lock in the mode with nothing a stopped rebuild left: whatever
// one left is put back first, with the lock held exclusively, and handed
// to Tell. Where the directory cannot be written nothing is put back: an
// exclusive holder then stops with the recovery's failure, a shared one
// reads the files as they stand. Another round is needed only when another
// copy was stopped in between; the rounds are bounded all the same, so
// that nothing keeps a reader waiting. True when any recovery was told.
bool HoldAddressBooks(AddressBookLock& lock, LockMode mode, BookCallbacks& callbacks);

}  // namespace orbilex
