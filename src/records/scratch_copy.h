#pragma once
// The scratch file through which earlier versions of the program rebuilt a
// data file in place; the recovery puts back what such a rebuild left.
#include <string_view>

namespace orbilex {

inline constexpr std::string_view ScratchFile = "ORBLEX.$$$";

}  // namespace orbilex
