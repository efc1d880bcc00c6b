#include "addressbook/address_book_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "addressbook/displays.h"
#include "support/failure.h"
#include "support/file_system.h"
#include "support/platform_error.h"

namespace orbilex {

void AddressBookLock::OpenDirectory() {
  Release();
  int fd = Files().Open(".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) IoCheck(FailureFromErrno(errno));
  directory_ = fd;
}

void AddressBookLock::Hold(LockMode mode, bool indicatorWasShown) {
  OpenDirectory();
  const bool exclusive = mode == LockMode::Exclusive;
  if (Files().Lock(directory_, exclusive, false) == 0) return;
  if (errno != EWOULDBLOCK) IoCheck(FailureFromErrno(errno));
  ShowWorkingIndicator();
  while (Files().Lock(directory_, exclusive, true) != 0) {
    if (errno != EINTR) IoCheck(FailureFromErrno(errno));
    // A signal ended the wait: the console output acts on a break or a
    // stop it asked for (and draws a resized terminal anew).
    ShowWorkingIndicator();
  }
  if (!indicatorWasShown) HideWorkingIndicator();
}

bool AddressBookLock::TryHold(LockMode mode) {
  OpenDirectory();
  if (Files().Lock(directory_, mode == LockMode::Exclusive, false) == 0) return true;
  if (errno != EWOULDBLOCK) IoCheck(FailureFromErrno(errno));
  Release();
  return false;
}

void AddressBookLock::Release() {
  if (directory_ < 0) return;
  Files().Close(directory_);
  directory_ = -1;
}

}  // namespace orbilex
