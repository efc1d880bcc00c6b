#include "support/held_writes.h"

#include <algorithm>
#include <array>

namespace orbilex {
namespace {

// The program holds writes for at most the two files of a rebuild; a few
// more places leave room for tests.
std::array<HeldWrites*, 8> holders{};

}  // namespace

void NoteHeldWrites(HeldWrites& holder) {
  if (std::find(holders.begin(), holders.end(), &holder) != holders.end()) return;
  auto free = std::find(holders.begin(), holders.end(), nullptr);
  if (free != holders.end()) {
    *free = &holder;
  } else {
    holder.WriteHeld();  // no room to note it: it holds nothing past this call
  }
}

void ForgetHeldWrites(HeldWrites& holder) {
  std::replace(holders.begin(), holders.end(), &holder, static_cast<HeldWrites*>(nullptr));
}

void WriteAllHeld() {
  for (HeldWrites* holder : holders)
    if (holder != nullptr) holder->WriteHeld();
}

}  // namespace orbilex
