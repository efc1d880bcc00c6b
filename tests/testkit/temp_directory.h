#pragma once
// A fresh temporary directory that is the current directory while the
// object lives; the files the program writes land there.
#include <string>
#include <string_view>

namespace orbilex::testkit {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Whole-file helpers on the current directory.
void WriteFileBytes(std::string_view name, std::string_view bytes);
std::string ReadFileBytes(std::string_view name);  // empty when missing
bool PathExists(std::string_view name);

}  // namespace orbilex::testkit
