#pragma once
// What the user sees around storage: the WorkingIndicator while another
// copy of the program makes an operation wait, and a message box for each
// thing a recovery of a stopped rebuild did.
#include "records/hold_address_books.h"

namespace orbilex {

// The callbacks of the full-screen operations. While another copy makes
// the lock wait the WorkingIndicator is shown (Ctrl-C still ends the
// program, and so does a terminal that goes away meanwhile, before any file
// is touched); once the wait is over the indicator is hidden again unless
// the operation had it shown already. A recovery is told in message boxes;
// where the directory cannot be written, that is told once a run.
class OnScreen : public BookCallbacks {
 public:
  explicit OnScreen(bool indicatorWasShown = false) : indicatorWasShown_(indicatorWasShown) {}
  void Waiting() override;
  void Waited() override;
  bool Tell(const RecoveryResult& result) override;

 private:
  bool indicatorWasShown_;
};

// The recovery at start-up (unless another copy holds the lock), told to
// the user.
void RecoverAtStartUpAndTell();

}  // namespace orbilex
