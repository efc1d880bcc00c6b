#include "addressbook/book_access.h"

#include <string>
#include <vector>

#include "addressbook/category_table.h"
#include "addressbook/displays.h"
#include "console/text_screen.h"
#include "support/failure.h"

namespace orbilex {
namespace {

// The files last told to be left as they are, so that the same is told
// once and not again at every operation of the run.
std::vector<std::string> toldLeftAsIs;

void WaitFor(AddressBookLock& lock, LockMode mode, bool indicatorWasShown) {
  // Each time a signal or an interval ends the wait, the console output
  // acts on a break or a stop it asked for (and draws a resized terminal
  // anew). A terminal that closed meanwhile stops the program before any
  // file is touched.
  const bool waited = lock.Hold(mode, [] {
    StopIfTerminalGone();
    ShowWorkingIndicator();
  });
  if (waited) StopIfTerminalGone();
  if (waited && !indicatorWasShown) HideWorkingIndicator();
}

void Tell(std::string_view text) {
  HideCursor();
  MessageBox(BoxMessage{text, CentredColumn(text)});
}

}  // namespace

bool HoldAddressBooks(AddressBookLock& lock, LockMode mode, bool indicatorWasShown) {
  bool told = false;
  for (;;) {
    WaitFor(lock, mode, indicatorWasShown);
    if (!RebuildLeftOver()) return told;
    // Under a shared lock no rebuild is under way: what is there was left
    // by one that stopped, and is put back with the lock held alone.
    if (mode == LockMode::Shared) {
      lock.Release();
      WaitFor(lock, LockMode::Exclusive, indicatorWasShown);
    }
    const RecoveryResult result = RecoverInterruptedRebuild(kDataFiles);
    told = TellRecovery(result) || told;
    if (result.outcome == RecoveryResult::Outcome::LeftAsIs) {
      if (mode == LockMode::Exclusive) ErrorStop(result.cannotWrite);
      // Nothing could be touched, and nothing can be added meanwhile: the
      // reading goes on with the data files as they are.
      lock.Release();
      WaitFor(lock, mode, indicatorWasShown);
      return told;
    }
    if (mode == LockMode::Exclusive) return told;
    // Shared again; a rebuild that another copy began and stopped in
    // between is seen by the next look.
    lock.Release();
  }
}

bool TellRecovery(const RecoveryResult& result) {
  bool told = false;
  switch (result.outcome) {
    case RecoveryResult::Outcome::Nothing:
      break;
    case RecoveryResult::Outcome::Restored:
      Tell(kEntriesRestored.text);
      told = true;
      break;
    case RecoveryResult::Outcome::RolledBack:
      Tell(kEntryNotAdded);
      told = true;
      break;
    case RecoveryResult::Outcome::LeftAsIs:
      if (result.leftAsIs == toldLeftAsIs) break;
      toldLeftAsIs = result.leftAsIs;
      Tell(kDirectoryNotWritable);
      for (const std::string& name : result.leftAsIs) Tell(std::string(kLeftAsItIs) + name);
      Tell(kNoAddOrDeleteMeanwhile);
      told = true;
      break;
  }
  for (const std::string& name : result.keptAs) {
    Tell(std::string(kEntriesKeptIn) + name);
    told = true;
  }
  return told;
}

void RecoverAtStartUpAndTell() {
  // A new run: nothing has been told yet.
  toldLeftAsIs.clear();
  TellRecovery(RecoverAtStartUp(kDataFiles));
}

}  // namespace orbilex
