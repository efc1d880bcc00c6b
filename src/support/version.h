#pragma once
#include <string_view>

namespace orbilex {

// The version shown on the title screen, the list and search screens and in
// the reports.
inline constexpr std::string_view kVersionText = "1.5";

}  // namespace orbilex
