#pragma once
// Helpers for the address-book tests: data files built from entries, the
// entries read back, the operation's file steps recorded as they happen.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testkit/headless_backend.h"
#include "support/file_system.h"
#include "testkit/temp_directory.h"

namespace orbilex::testkit {

using Entry = std::pair<std::string, std::string>;  // address, description

// One run of an operation: a fresh directory as the current one, and the
// text screen set up on a scripted keyboard with no failure pending.
struct OperationSession {
  OperationSession();
  TempDirectory directory;
  HeadlessBackend keys;
};

// The stored bytes of the entries, one 142-byte record each.
std::string RecordBytes(const std::vector<Entry>& entries);
void WriteDataFile(std::string_view name, const std::vector<Entry>& entries);
// The entries of a file of whole records.
std::vector<Entry> ReadEntries(std::string_view name);

// The names in the current directory, sorted.
std::vector<std::string> DirectoryNames();

// True while "Working..." is shown in yellow on black at column 69 of row 25.
bool WorkingIndicatorShown();

// Passes every call to the operating system and logs the opens, closes and
// deletes as "create NAME", "open NAME", "close NAME", "delete NAME", each
// with a leading '+' when the WorkingIndicator is shown at that moment and
// '-' when not. It can also fail every write to one file with an errno.
class RecordingFileSystem : public FileSystem {
 public:
  RecordingFileSystem();
  ~RecordingFileSystem() override;

  const std::vector<std::string>& Steps() const { return steps_; }
  // Whether the indicator was shown at the first call of any kind.
  std::optional<bool> ShownAtFirstCall() const { return shownAtFirstCall_; }
  int OpenFiles() const { return static_cast<int>(names_.size()); }
  void FailWritesTo(std::string name, int error) {
    failingFile_ = std::move(name);
    failingError_ = error;
  }

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  int Close(int fd) override;
  int Unlink(const char* path) override;
  int Stat(const char* path, struct stat* status) override;
  bool ListDirectory(std::vector<std::string>& names) override;

 private:
  void Log(std::string_view step, std::string_view name);
  void NoteCall();
  std::vector<std::string> steps_;
  std::vector<std::pair<int, std::string>> names_;  // open descriptors
  std::optional<bool> shownAtFirstCall_;
  std::string failingFile_;
  int failingError_ = 0;
};

}  // namespace orbilex::testkit
