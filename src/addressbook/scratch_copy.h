#pragma once
// The copy out with which Add and Delete begin their rebuild.
#include <string_view>

namespace orbilex {

// Copies every entry of the data file into a fresh scratch file and makes
// the copy durable, the scratch file's name included, before it returns:
// from then on the data file may be emptied.
void CopyToScratch(std::string_view dataFile);

}  // namespace orbilex
