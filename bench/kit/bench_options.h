#pragma once
// The options of the benchmark programs: --NAME=VALUE, or a bare --NAME.
#include <cstring>

namespace orbilex::bench {

// What follows the name (say "--runs=") in the argument; nullptr when the
// argument is another option.
inline const char* OptionValue(const char* argument, const char* name) {
  const std::size_t length = std::strlen(name);
  return std::strncmp(argument, name, length) == 0 ? argument + length : nullptr;
}

}  // namespace orbilex::bench
