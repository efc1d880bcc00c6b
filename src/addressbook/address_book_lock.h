#pragma once
// The lock that lets two copies of the program share one directory. Add and
// Delete hold it exclusively for their whole run, so that no other copy sees
// a data file while it is rebuilt or uses the one scratch file at the same
// time; View, Search and Report hold it shared while they read. It is an
// advisory lock on the current directory itself: it needs no file of its
// own, works in a directory nobody may write, and is let go by the system
// when the program ends, however it ends.

namespace orbilex {

enum class LockMode { Shared, Exclusive };

class AddressBookLock {
 public:
  AddressBookLock() = default;
  ~AddressBookLock() { Release(); }
  AddressBookLock(const AddressBookLock&) = delete;
  AddressBookLock& operator=(const AddressBookLock&) = delete;

  // Takes the lock, waiting while another copy holds it in a mode that
  // conflicts. While it waits the WorkingIndicator is shown, and Ctrl-C
  // still ends the program; once the wait is over the indicator is hidden
  // again unless the caller had it shown already (indicatorWasShown).
  void Hold(LockMode mode, bool indicatorWasShown = false);
  // Takes the lock only if no other copy holds it; false when one does.
  bool TryHold(LockMode mode);
  void Release();

  bool Held() const { return directory_ >= 0; }

 private:
  void OpenDirectory();
  int directory_ = -1;
};

}  // namespace orbilex
