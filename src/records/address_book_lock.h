#pragma once
// The lock that lets two copies of the program share one directory. Add and
// Delete hold it exclusively for their whole run, so that no other copy sees
// a data file while it is rebuilt or uses the one scratch file at the same
// time; View, Search and Report hold it shared while they read. It is an
// advisory lock on the current directory itself: it needs no file of its
// own, works in a directory nobody may write, and is let go by the system
// when the program ends, however it ends.
#include <functional>
#include <optional>

#include "support/dos_file.h"

namespace orbilex {

enum class LockMode { Shared, Exclusive };

class AddressBookLock {
 public:
  AddressBookLock() = default;
  ~AddressBookLock() { Release(); }
  AddressBookLock(const AddressBookLock&) = delete;
  AddressBookLock& operator=(const AddressBookLock&) = delete;

  // Takes the lock, waiting while another copy holds it in a mode that
  // conflicts. whileWaiting is called when the wait begins, again each time
  // a signal interrupts it (so that a break or stop asked for meanwhile is
  // acted on) and at least once in every kLockWaitInterval (so that a
  // terminal that went away is noticed, with or without a signal). True
  // when it had to wait.
  bool Hold(LockMode mode, const std::function<void()>& whileWaiting);
  // Takes the lock only if no other copy holds it; false when one does.
  bool TryHold(LockMode mode);
  void Release();

  bool Held() const { return directory_ >= 0; }

 private:
  void OpenDirectory();
  int directory_ = -1;
  // While the lock is held no other copy changes a name, so the directory
  // is listed once.
  std::optional<ListingReuse> listing_;
};

}  // namespace orbilex
