/*
 * Locks the current directory through a descriptor opened afresh for each attempt, which lets go
 * of a lock held before. Hold tries once without waiting, then waits in rounds; TryHold gives up
 * at once. An open descriptor is what Held reports, so a refused try must close it.
 */
#include "records/address_book_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "support/failure.h"
#include "support/file_system.h"
#include "support/platform_error.h"

namespace orbilex {

void AddressBookLock::OpenDirectory() {
  Release();
  int fd = Files().Open(".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) RaiseFailure(SystemFailure(".", errno));
  directory_ = fd;
}

bool AddressBookLock::Hold(LockMode mode, const std::function<void()>& whileWaiting) {
  OpenDirectory();
  const bool exclusive = mode == LockMode::Exclusive;
  if (Files().Lock(directory_, exclusive, false) == 0) {
    listing_.emplace();
    return false;
  }
  if (errno != EWOULDBLOCK) RaiseFailure(SystemFailure(".", errno));
  whileWaiting();
  // Each wait lasts until a signal arrives or an interval has passed.
  while (Files().Lock(directory_, exclusive, true) != 0) {
    if (errno != EINTR && errno != EWOULDBLOCK) RaiseFailure(SystemFailure(".", errno));
    whileWaiting();
  }
  listing_.emplace();
  return true;
}

bool AddressBookLock::TryHold(LockMode mode) {
  OpenDirectory();
  if (Files().Lock(directory_, mode == LockMode::Exclusive, false) == 0) {
    listing_.emplace();
    return true;
  }
  if (errno != EWOULDBLOCK) RaiseFailure(SystemFailure(".", errno));
  Release();
  return false;
}

void AddressBookLock::Release() {
  if (directory_ < 0) return;
  // The listing is dropped before the lock: once the descriptor is closed, another copy may change
  // names.
  listing_.reset();
  Files().Close(directory_);
  directory_ = -1;
}

}  // namespace orbilex
