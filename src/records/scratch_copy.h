#pragma once
// The scratch file through which Add and Delete rebuild a data file, and the
// copy out with which they begin.
#include <string_view>

namespace orbilex {

inline constexpr std::string_view ScratchFile = "ORBLEX.$$$";

// Copies every entry of the data file into a fresh scratch file and makes
// the copy durable, the scratch file's name included, before it returns:
// from then on the data file may be emptied.
void CopyToScratch(std::string_view dataFile);

}  // namespace orbilex
