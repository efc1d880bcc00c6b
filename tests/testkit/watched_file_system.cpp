/*
 * Maps each open descriptor to the name it was opened under, so that a write, which brings only a
 * descriptor, can be counted under its file's name. The sizes are kept by name and outlast the
 * close; an open with O_TRUNC starts them over.
 */
#include "testkit/watched_file_system.h"

#include <fcntl.h>

#include <cerrno>
#include <numeric>

namespace orbilex::testkit {

WatchedFileSystem::WatchedFileSystem() { SetFileSystem(this); }
WatchedFileSystem::~WatchedFileSystem() { SetFileSystem(nullptr); }

void WatchedFileSystem::FailWritesAfter(const std::string& name, std::size_t bytes, int error) {
  failing_ = name;
  budget_ = bytes;
  error_ = error;
}

std::vector<std::size_t> WatchedFileSystem::WriteSizes(const std::string& name) const {
  auto found = writes_.find(name);
  return found == writes_.end() ? std::vector<std::size_t>{} : found->second;
}

void WatchedFileSystem::Note(int fd, const std::string& name, int flags) {
  if (fd < 0) return;
  if ((flags & O_DIRECTORY) != 0) {
    directories_[fd] = name;
    return;
  }
  names_[fd] = name;
  opened_.push_back(name);
  if ((flags & O_TRUNC) != 0) writes_[name].clear();  // the file starts empty again
}

int WatchedFileSystem::Open(const char* path, int flags, mode_t mode) {
  int fd = FileSystem::Open(path, flags, mode);
  Note(fd, path, flags);
  return fd;
}

int WatchedFileSystem::OpenAt(int directory, const char* name, int flags, mode_t mode) {
  int fd = FileSystem::OpenAt(directory, name, flags, mode);
  auto found = directories_.find(directory);
  // A directory not opened through this object, such as AT_FDCWD, leaves the bare name.
  Note(fd, found != directories_.end() ? found->second + "/" + name : std::string(name), flags);
  return fd;
}

ssize_t WatchedFileSystem::Write(int fd, const void* buffer, size_t size) {
  auto found = names_.find(fd);
  if (found != names_.end()) {
    std::vector<std::size_t>& sizes = writes_[found->second];
    std::size_t written = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    // Reaching the budget exactly is allowed: with 10 bytes, writes of 6 and 4 pass and one more
    // byte fails. The refused write is not recorded.
    if (found->second == failing_ && written + size > budget_) {
      errno = error_;
      return -1;
    }
    sizes.push_back(size);
  }
  return FileSystem::Write(fd, buffer, size);
}

int WatchedFileSystem::Close(int fd) {
  // Forgotten before the real close, after which the system may give the same number to another
  // file.
  names_.erase(fd);
  directories_.erase(fd);
  return FileSystem::Close(fd);
}

}  // namespace orbilex::testkit
