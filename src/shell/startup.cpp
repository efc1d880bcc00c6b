#include "shell/startup.h"

#include "addressbook/book_access.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "shell/main_menu.h"
#include "shell/title_screens.h"
#include "support/failure.h"
#include "support/printer_device.h"
#include "support/version.h"

namespace orbilex {
namespace {

void ShowTitle() {
  HideCursor();
  ShowScreen(TitleScreen);
  MoveCursor(kVersionColumn, kVersionRow);
  SetForeground(15);
  SetBackground(1);
  WriteText(kVersionText);  // a failure of the printer's open stops the program here
  WriteLine();
  ReadKey();  // any key continues; an extended key's second code goes to the main menu
}

void ShowFarewell() {
  ShowScreen(FarewellScreen);
  SetForeground(7);
  SetBackground(0);
  MoveCursor(1, 15);  // below the box and its shadow, where the shell's prompt follows
  ShowCursor();
}

}  // namespace

int RunOrbilex(ScreenBackend& screen) {
  try {
    InitTextScreen(screen);
    ResetLineInput();
    // Opening tests no printer; a failure stays pending until the next check.
    SetFailure(ThePrinter().Open());
    // A failure pending from the printer stops the program at the title;
    // the recovery then waits for the next start.
    if (PendingFailure() == kNoFailure) RecoverAtStartUpAndTell();
    ShowTitle();
    MainMenu();
    ShowFarewell();
    return 0;
  } catch (const ProgramExit& exit) {
    ThePrinter().AbandonReport();
    return exit.exitCode;
  }
}

}  // namespace orbilex
