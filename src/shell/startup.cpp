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

// A failure of the printer's open, which nothing tested before, stops the
// program where the version would be written: the first text written after
// the open.
void ShowTitle(Failure printerOpen) {
  HideCursor();
  ShowScreen(TitleScreen);
  MoveCursor(kVersionColumn, kVersionRow);
  SetForeground(15);
  SetBackground(1);
  IoCheck(std::move(printerOpen));
  WriteText(kVersionText);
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
    // Opening tests no printer; a failure of it stops the program at the
    // title, and the recovery then waits for the next start.
    Failure printerOpen = ThePrinter().Open();
    if (!printerOpen) RecoverAtStartUpAndTell();
    ShowTitle(std::move(printerOpen));
    MainMenu();
    ShowFarewell();
    return 0;
  } catch (const ProgramExit& exit) {
    if (exit.failure) ErrorStop(*exit.failure);
    ThePrinter().AbandonReport();
    return exit.exitCode;
  }
}

}  // namespace orbilex
