#include "addressbook/book_access.h"

#include <string>

#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/text_screen.h"

namespace orbilex {

void HoldAddressBooks(AddressBookLock& lock, LockMode mode, bool indicatorWasShown) {
  // Each time a signal ends the wait, the console output acts on a break or
  // a stop it asked for (and draws a resized terminal anew). A terminal that
  // closed meanwhile stops the program before any file is touched.
  const bool waited = lock.Hold(mode, [] {
    StopIfTerminalGone();
    ShowWorkingIndicator();
  });
  if (waited) StopIfTerminalGone();
  if (waited && !indicatorWasShown) HideWorkingIndicator();
}

bool TellRecovery(const RecoveryResult& result) {
  switch (result.outcome) {
    case RecoveryResult::Outcome::Nothing:
      return false;
    case RecoveryResult::Outcome::Restored:
      HideCursor();
      MessageBox(kEntriesRestored);
      return true;
    case RecoveryResult::Outcome::Kept: {
      const std::string text = std::string(kEntriesKeptIn) + result.keptAs;
      HideCursor();
      MessageBox(BoxMessage{text, CentredColumn(text)});
      return true;
    }
  }
  return false;
}

bool RecoverAndTell() { return TellRecovery(RecoverInterruptedRebuild(kDataFiles)); }

void RecoverAtStartUpAndTell() { TellRecovery(RecoverAtStartUp(kDataFiles)); }

}  // namespace orbilex
