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

void ShowBox(std::string_view text) {
  HideCursor();
  MessageBox(BoxMessage{text, CentredColumn(text)});
}

}  // namespace

void OnScreen::Waiting() {
  // Each time a signal or an interval ends the wait, the console output
  // acts on a break or a stop it asked for (and draws a resized terminal
  // anew).
  StopIfTerminalGone();
  ShowWorkingIndicator();
}

void OnScreen::Waited() {
  // A terminal that closed meanwhile stops the program before any file is
  // touched.
  StopIfTerminalGone();
  if (!indicatorWasShown_) HideWorkingIndicator();
}

bool OnScreen::Tell(const RecoveryResult& result) {
  bool told = false;
  switch (result.outcome) {
    case RecoveryResult::Outcome::Nothing:
      break;
    case RecoveryResult::Outcome::Restored:
      ShowBox(kEntriesRestored.text);
      told = true;
      break;
    case RecoveryResult::Outcome::RolledBack:
      ShowBox(kEntryNotAdded);
      told = true;
      break;
    case RecoveryResult::Outcome::LeftAsIs:
      if (result.leftAsIs == toldLeftAsIs) break;
      toldLeftAsIs = result.leftAsIs;
      ShowBox(kDirectoryNotWritable);
      for (const std::string& name : result.leftAsIs) ShowBox(std::string(kLeftAsItIs) + name);
      ShowBox(kNoAddOrDeleteMeanwhile);
      told = true;
      break;
  }
  for (const std::string& name : result.keptAs) {
    ShowBox(std::string(kEntriesKeptIn) + name);
    told = true;
  }
  return told;
}

void RecoverAtStartUpAndTell() {
  // A new run: nothing has been told yet.
  toldLeftAsIs.clear();
  OnScreen().Tell(RecoverAtStartUp());
}

}  // namespace orbilex
