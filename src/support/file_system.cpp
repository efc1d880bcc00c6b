#include "support/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "support/present_hook.h"

namespace orbilex {
namespace {

// How long a waiting lock sleeps between two tries: short enough that the
// wait ends soon after the holder lets go.
constexpr long kLockRetryNanoseconds = 20'000'000;
constexpr long kTriesPerWait = std::chrono::nanoseconds(kLockWaitInterval).count() / kLockRetryNanoseconds;

FileSystem operatingSystem;
FileSystem* active = &operatingSystem;

}  // namespace

int FileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
ssize_t FileSystem::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileSystem::Write(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
off_t FileSystem::Seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int FileSystem::Fsync(int fd) { return ::fsync(fd); }
int FileSystem::Close(int fd) { return ::close(fd); }
int FileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int FileSystem::Stat(const char* path, struct stat* status) { return ::stat(path, status); }
int FileSystem::OpenAt(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags | O_CLOEXEC, mode);
}
int FileSystem::StatAt(int directory, const char* name, struct stat* status) {
  return ::fstatat(directory, name, status, 0);
}
int FileSystem::Unlink(const char* path) { return ::unlink(path); }
int FileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystem::Access(const char* path, int mode) { return ::access(path, mode); }
int FileSystem::Lock(int fd, bool exclusive, bool wait) {
  const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (long tries = 0;; ++tries) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno != EWOULDBLOCK || !wait || tries == kTriesPerWait) return -1;
    // A blocking flock is restarted after a handler installed with
    // SA_RESTART, so Ctrl-C could not end the wait. The lock is tried again
    // after short sleeps instead; a sleep is never restarted and so returns
    // with EINTR as soon as a signal is handled.
    struct timespec pause = {0, kLockRetryNanoseconds};
    if (::nanosleep(&pause, nullptr) != 0) return -1;
  }
}

bool FileSystem::ListDirectory(std::vector<std::string>& names) { return FileSystem::ListDirectoryAt(".", names); }

bool FileSystem::ListDirectoryAt(const char* path, std::vector<std::string>& names) {
  names.clear();
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return false;
  errno = 0;
  while (dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
  const int error = errno;
  ::closedir(directory);
  errno = error;
  return error == 0;
}

int FileSystem::ReadLink(const char* path, std::string& target) {
  char buffer[4096];
  const ssize_t length = ::readlink(path, buffer, sizeof buffer);
  if (length < 0) return -1;
  if (static_cast<std::size_t>(length) == sizeof buffer) {
    errno = ENAMETOOLONG;
    return -1;
  }
  target.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

FileSystem& Files() {
  // Each call is a system call that may keep the user waiting.
  PresentBeforeWaiting();
  return *active;
}
void SetFileSystem(FileSystem* replacement) { active = replacement != nullptr ? replacement : &operatingSystem; }

}  // namespace orbilex
