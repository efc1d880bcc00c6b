#pragma once
// What the program has drawn must be on the display before anything that may
// keep the user looking at the screen: a system call on a file or on the
// printer, a sleep, the end of the program. The display layer, which this
// layer does not know, registers how that is done; until it does, nothing is
// done.
namespace orbilex {

using PresentHook = void (*)();

// Replaces the hook; nullptr removes it.
void SetPresentHook(PresentHook hook);
// Runs the hook, if one is set. Cheap when nothing was drawn since the last
// time: called before every file call.
void PresentBeforeWaiting();

}  // namespace orbilex
