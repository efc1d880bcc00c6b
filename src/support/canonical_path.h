#pragma once
// A directory's one name: absolute, every symbolic link followed and every
// "." and ".." part taken away, as realpath gives it, so that any name
// leading to the same directory gives the same path. The links are read
// through the program's file system (Files()).
#include <string>

namespace orbilex {

// The path named from the current directory when relative (as given,
// when that directory cannot be named). A part that is no link, or is not
// there, is kept as it is spelt.
std::string CanonicalPath(const std::string &path);

}  // namespace orbilex
