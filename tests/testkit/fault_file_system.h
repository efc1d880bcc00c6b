#pragma once
// A file system held entirely in memory for tests, standing in for the
// operating system behind Files(). It has one current directory, counts
// every call, and can stop the program at a chosen call (as a kill would),
// fail a chosen call with an error number, and afterwards cut the power:
// whatever was not made durable by an fsync is lost.
//
// Durability follows the strict reading of POSIX: an fsync of a file makes
// its bytes durable, an fsync of the directory (opened as "." with
// O_DIRECTORY) makes its names durable (creations, removals, renames), and
// nothing else does.
//
// Beside its files the current directory may hold directories of files
// (PutDirectory), named "DIR/NAME" by the program and here alike, each
// with names of its own that an fsync of "DIR" makes durable. Every change
// of a file's bytes gives it a new modification time, one second after
// the last one given.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_system.h"

namespace orbilex::testkit {

// Thrown from the call at which a test stops the program. It derives from
// nothing, so only a test's own handler catches it: the program catches
// nothing but ProgramExit.
struct SimulatedStop {
  long operation;  // the number of the call at which the program stopped
};

enum class FileOperation {
  Open,
  Read,
  Write,
  Seek,
  Fsync,
  Close,
  Fstat,
  Stat,
  Unlink,
  Rename,
  ListDirectory,
  Lock,
  Access
};
std::string_view NameOf(FileOperation operation);

struct OperationRecord {
  long number;  // counted from 1
  FileOperation operation;
  std::string target;  // the path, or the name the descriptor was opened under
};

// What a power cut leaves of a file changed since its last fsync.
enum class PowerCutLoss {
  // The file is as it was at its last fsync.
  UnsyncedChanges,
  // A truncation by O_TRUNC since the last fsync did reach the disk, the
  // writes after it did not: the file keeps only the synced bytes below the
  // shortest length it had since its last fsync.
  UnsyncedWrites,
};

class FaultFileSystem : public FileSystem {
 public:
  FaultFileSystem();
  ~FaultFileSystem() override;

  // Setting up and looking at the files. These are no calls of the program:
  // they are not counted, never fail, and what they put is durable at once.
  void PutFile(const std::string& name, std::string_view bytes, mode_t permissions = 0644);
  void PutDirectory(const std::string& name);
  // A name with a directory part ("DIR/NAME") puts the file in that
  // directory, which is made if it is not there.
  // The bytes a program running now would read; nothing when absent or a
  // directory.
  std::optional<std::string> Contents(const std::string& name) const;
  // The entries of the directory as a program running now sees them, sorted.
  std::vector<std::string> Names() const;
  bool Has(const std::string& name) const { return Contents(name).has_value(); }

  // The call numbered `operation` (counted from 1 since construction or the
  // last Restart) throws SimulatedStop before it has any effect, and every
  // call after it fails with EIO and does nothing, as the program is gone
  // and only its clean-up still runs. A Close, which destructors make,
  // never throws: a stop there is thrown by the next call that is not a
  // Close, and so is one reached while an exception unwinds. Stopped()
  // tells the stop apart when no such call comes.
  void StopAt(long operation);
  // The call numbered `operation` fails with the error number and does
  // nothing; the calls after it go on normally.
  void FailAt(long operation, int error);
  // The call numbered `operation`, a write, writes only the first half of
  // its bytes (rounded down) and says so, as a disk that fills up during
  // it does; the next write fails with ENOSPC.
  void TearAt(long operation);
  // The bytes all files together may hold: a write that would pass it
  // writes what fits, and the next one fails with ENOSPC.
  void SetCapacity(std::size_t bytes);
  // How many descriptors may be open at once; one more fails with EMFILE.
  void SetDescriptorLimit(int count);
  // A directory the user may not write: creating, removing and renaming a
  // name fail with EACCES, and so does the question whether it may be
  // written; the files in it can still be opened, read and written.
  void SetDirectoryWritable(bool writable);
  // Called when a waiting Lock meets a conflicting holder, so a test can
  // play the other program and let go (by closing its descriptor). A wait
  // that is still blocked afterwards fails with EDEADLK instead of hanging.
  void SetLockWaitHook(std::function<void()> hook);

  // The program has ended, however it ended: every descriptor is closed and
  // its lock released, the stop and the scheduled faults are cleared and
  // the count begins again. The files keep everything written to them, as
  // they do after a kill.
  void Restart();
  // Restart, and the power fails as well: every file falls back to what
  // its last fsync made durable (see PowerCutLoss), the directory to its
  // names at its last fsync; a file whose name was never made durable is
  // gone, and a removed or renamed name whose change was not is back.
  void PowerCut(PowerCutLoss loss = PowerCutLoss::UnsyncedChanges);

  bool Stopped() const { return stopped_; }
  long OperationCount() const { return count_; }
  const std::vector<OperationRecord>& Log() const { return log_; }

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* status) override;
  int Stat(const char* path, struct stat* status) override;
  // The name is looked up from the directory's path as it was opened; the
  // call counts as an Open or a Stat of that path.
  int OpenAt(int directory, const char* name, int flags, mode_t mode) override;
  int StatAt(int directory, const char* name, struct stat* status) override;
  int Unlink(const char* path) override;
  int Rename(const char* from, const char* to) override;
  int Access(const char* path, int mode) override;
  bool ListDirectory(std::vector<std::string>& names) override;
  bool ListDirectoryAt(const char* path, std::vector<std::string>& names) override;
  int Lock(int fd, bool exclusive, bool wait) override;
  // It holds no links: every path is a file or nothing.
  int ReadLink(const char* path, std::string& target) override;

 private:
  struct Node;
  using NodePointer = std::shared_ptr<Node>;
  enum class LockHeld { None, Shared, Exclusive };
  // The path of a name in the directory open as the descriptor.
  std::string PathAt(int directory, const char* name) const;
  struct Descriptor {
    NodePointer node;
    std::string name;
    int access;  // O_RDONLY, O_WRONLY or O_RDWR
    bool append;
    off_t offset = 0;
    LockHeld lock = LockHeld::None;
  };

  // Counts the call and applies the schedule: false (errno set) when the
  // call must fail without effect. May throw SimulatedStop.
  bool Begin(FileOperation operation, std::string_view target);
  Descriptor* Find(int fd);
  std::string_view TargetOf(int fd) const;
  // The node a path names: the directory itself for ".", nothing (errno
  // set) when there is none.
  NodePointer Resolve(const char* path) const;
  static std::optional<std::string> EntryName(const char* path);
  // The directory an entry's name lies in: the current one ("") or one of
  // it; nothing when that is no directory.
  std::optional<std::string> ParentOf(const std::string& entry) const;
  // Makes the names of the directory durable as they stand.
  void MakeDurable(const std::string& directory);
  // Gives the file a new modification time.
  void Touch(Node& node);
  std::size_t UsedBytes() const;
  bool Conflicts(const Descriptor& asking, bool exclusive) const;
  void Fill(const Node& node, struct stat* status) const;

  NodePointer directory_;
  std::map<std::string, NodePointer> names_;
  std::map<std::string, NodePointer> durableNames_;
  std::map<int, Descriptor> descriptors_;
  long nextInode_ = 2;
  long clock_ = 0;

  long count_ = 0;
  std::vector<OperationRecord> log_;
  long stopAt_ = 0;
  bool stopped_ = false;
  bool stopThrown_ = false;
  long stoppedAt_ = 0;
  long failAt_ = 0;
  int failError_ = 0;
  long tearAt_ = 0;
  bool torn_ = false;
  bool directoryWritable_ = true;
  std::optional<std::size_t> capacity_;
  std::optional<int> descriptorLimit_;
  std::function<void()> lockWaitHook_;
};

// Puts a file system in place of the operating system's for its lifetime.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& replacement) { SetFileSystem(&replacement); }
  ~ScopedFileSystem() { SetFileSystem(nullptr); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
};

}  // namespace orbilex::testkit
