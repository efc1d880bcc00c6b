#pragma once
// A file system for tests that passes every call on to the real one, and
// notes which files were opened, how big each write was and which descriptors
// are still open; writes to one chosen file can be made to fail as on a full
// disk. It takes the place of the real one while the object lives.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/file_system.h"

namespace orbilex::testkit {

class WatchedFileSystem : public FileSystem {
 public:
  WatchedFileSystem();
  ~WatchedFileSystem() override;
  WatchedFileSystem(const WatchedFileSystem&) = delete;
  WatchedFileSystem& operator=(const WatchedFileSystem&) = delete;

  // A write that would take the file of that name (as opened) past that
  // many bytes fails with the error and writes nothing.
  void FailWritesAfter(const std::string& name, std::size_t bytes, int error);

  // The names of the files opened (not directories), in order.
  const std::vector<std::string>& Opened() const { return opened_; }
  // The size of every write to the file of that name, in order, since it was
  // last created or truncated.
  std::vector<std::size_t> WriteSizes(const std::string& name) const;
  // How many of the descriptors opened through this are still open,
  // directories' included.
  std::size_t OpenDescriptors() const { return names_.size() + directories_.size(); }

  int Open(const char* path, int flags, mode_t mode) override;
  // Noted by the directory's path as opened and the name.
  int OpenAt(int directory, const char* name, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  int Close(int fd) override;

 private:
  // Notes the file opened under that name.
  void Note(int fd, const std::string& name, int flags);
  std::map<int, std::string> names_;        // open descriptors
  std::map<int, std::string> directories_;  // open directories
  std::vector<std::string> opened_;
  std::map<std::string, std::vector<std::size_t>> writes_;
  std::string failing_;
  std::size_t budget_ = 0;
  int error_ = 0;
};

}  // namespace orbilex::testkit
