/*
 * Gives a test its own working directory, with whole-file helpers whose relative names resolve
 * there. The constructor moves the whole process into it and the destructor moves it back, so
 * objects alive together must be destroyed in reverse order of creation.
 */
#include "testkit/temp_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orbilex::testkit {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orbilex-test-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer itself, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The process leaves the directory before it is removed; an error here is dropped, because a
  // destructor must not throw.
  std::filesystem::current_path(previous_, ignored);
  // Files made read-only by a test must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(std::string_view name, std::string_view bytes) {
  std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(std::string_view name) {
  std::ifstream in{std::string(name), std::ios::binary};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(std::string_view name) {
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  struct stat status;
  return ::lstat(std::string(name).c_str(), &status) == 0;
}

}  // namespace orbilex::testkit
