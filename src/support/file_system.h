#pragma once
// Every call the program makes on files goes through one FileSystem object,
// so that tests can stand a fault-injecting one in its place. The default
// passes each call straight to the operating system.
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace orbilex {

// The longest one waiting Lock call lasts.
inline constexpr std::chrono::milliseconds kLockWaitInterval{500};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Each returns what the system call of the same name returns, with errno
  // set on failure.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* buffer, size_t size);
  virtual off_t Seek(int fd, off_t offset, int whence);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Fstat(int fd, struct stat* status);
  virtual int Stat(const char* path, struct stat* status);
  // Open and Stat of a name in the directory open as the descriptor, as
  // openat and fstatat do them: the directory's path is not looked up
  // again for each name.
  virtual int OpenAt(int directory, const char* name, int flags, mode_t mode);
  virtual int StatAt(int directory, const char* name, struct stat* status);
  virtual int Unlink(const char* path);
  virtual int Rename(const char* from, const char* to);
  // Whether the calling user may use the path as asked (W_OK, R_OK, ...),
  // as access answers it.
  virtual int Access(const char* path, int mode);
  // An advisory lock on the open file, as flock takes it: shared or
  // exclusive. Closing the descriptor releases it. Without wait a
  // conflicting holder makes it fail at once with EWOULDBLOCK; with wait it
  // waits for the holder to let go, but for one wait interval
  // (kLockWaitInterval) at most, and then fails with EWOULDBLOCK too, so
  // that the caller can look around (has the terminal gone?) and wait
  // again. A wait ends early, failing with EINTR, when a signal arrives,
  // whether or not its handler asked for restarted calls: the caller then
  // acts on what the signal asked for and waits again.
  virtual int Lock(int fd, bool exclusive, bool wait);
  // The names in the current directory; false when it cannot be read.
  virtual bool ListDirectory(std::vector<std::string>& names);
  // The names in the directory at the path (the sync's vdir); false, with
  // errno set, when it cannot be read.
  virtual bool ListDirectoryAt(const char* path, std::vector<std::string>& names);
  // What the symbolic link at the path holds; -1 with EINVAL when the path
  // is no link.
  virtual int ReadLink(const char* path, std::string& target);
};

FileSystem& Files();
// Replaces the file system for the calls that follow; nullptr restores the
// operating system's.
void SetFileSystem(FileSystem* replacement);

}  // namespace orbilex
