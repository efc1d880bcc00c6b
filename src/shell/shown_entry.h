#pragma once
// An entry read from a file as a message quotes it: its address, or its
// name in quotes; each whole up to kShownLength characters, else its
// beginning and its length as the file has it, so that a value of
// megabytes gives one short line. Say makes it safe to show.
#include <cstddef>
#include <string>

#include "exchange/read_entry.h"

namespace orbilex {

inline constexpr std::size_t kShownLength = 80;

// The entry as a message quotes it, as it stands, in place of what shown
// held (a text kept from entry to entry).
void PutShown(std::string& shown, const ReadEntry& entry);

}  // namespace orbilex
