#include "records/hold_address_books.h"

#include "records/address_book_lock.h"

namespace orbilex {
namespace {

void Take(AddressBookLock& lock, LockMode mode, BookCallbacks& callbacks) {
  if (lock.Hold(mode, [&callbacks] { callbacks.Waiting(); })) callbacks.Waited();
}

}  // namespace

bool HoldAddressBooks(AddressBookLock& lock, LockMode mode, BookCallbacks& callbacks) {
  constexpr int kMostRounds = 8;
  bool told = false;
  for (int round = 0;; ++round) {
    Take(lock, mode, callbacks);
    if (round == kMostRounds || !RebuildLeftOver()) return told;
    // Under a shared lock no rebuild is under way: what is there was left
    // by one that stopped, and is put back with the lock held alone.
    if (mode == LockMode::Shared) {
      lock.Release();
      Take(lock, LockMode::Exclusive, callbacks);
    }
    const RecoveryResult result = RecoverInterruptedRebuild();
    told = callbacks.Tell(result) || told;
    if (result.outcome == RecoveryResult::Outcome::LeftAsIs) {
      if (mode == LockMode::Exclusive) RaiseFailure(result.cannotWrite);
      // Nothing could be touched, and nothing can be added meanwhile: the
      // reading goes on with the data files as they are.
      lock.Release();
      Take(lock, mode, callbacks);
      return told;
    }
    if (mode == LockMode::Exclusive) return told;
    // Shared again; a rebuild that another copy began and stopped in
    // between is seen by the next look.
    lock.Release();
  }
}

}  // namespace orbilex
