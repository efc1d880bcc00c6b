#include "addressbook/book_access.h"

#include <string>
#include <vector>

#include "addressbook/displays.h"
#include "console/text_screen.h"
#include "records/category_storage.h"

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
  return HoldWithNothingLeftOver(
      lock, mode, kDataFiles, [&](LockMode held) { WaitFor(lock, held, indicatorWasShown); },
      [](const RecoveryResult& result) { return TellRecovery(result); });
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
