/*
 * Stores one process-wide callback; the latest SetPresentHook call decides what every caller runs.
 */
#include "support/present_hook.h"

namespace orbilex {
namespace {

PresentHook presentHook = nullptr;

}  // namespace

void SetPresentHook(PresentHook hook) { presentHook = hook; }

void PresentBeforeWaiting() {
  if (presentHook != nullptr) presentHook();
}

}  // namespace orbilex
