#pragma once
// One code-page-437 character code, one attribute, one stored byte.
#include <cstdint>

namespace orbilex {

using Byte = std::uint8_t;

}  // namespace orbilex
