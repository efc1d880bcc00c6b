/*
 * Keeps a small file system in memory, with directories one level deep, in which a test can make a
 * chosen call stop the program, fail, or write only half. Names and open descriptors share nodes,
 * so a file outlives its name while it is open. The running program sees names_ and each node's
 * data; durableNames_ and the synced bytes are what a power cut leaves, and only Fsync or the Put
 * methods move anything there. Begin counts, logs and checks a call against the schedule before
 * the call does its work. Restart begins a new run on the same files, and PowerCut also takes back
 * what was not made durable.
 */
#include "testkit/fault_file_system.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace orbilex::testkit {

// One file or directory. It lives as long as a name, a durable name or a descriptor refers to it,
// and identity of the pointer is what tells whether two descriptors mean the same file.
struct FaultFileSystem::Node {
  bool directory = false;
  mode_t permissions = 0644;
  long inode = 0;
  std::string data;    // what a reader sees now
  std::string synced;  // what the last fsync made durable
  // The shortest length the file had since its last fsync.
  std::size_t lowWater = 0;
  long modified = 0;  // seconds after kFirstTime
};

namespace {

constexpr mode_t kUmask = 022;
constexpr int kFirstDescriptor = 3;
// The modification time of the first change, in seconds: long past, as
// the files a test puts in place would be.
constexpr long kFirstTime = 1'600'000'000;

// The directory part of an entry's name, "" for the current directory.
std::string DirectoryPart(const std::string& entry) {
  // A stored name has at most one slash, so the first one divides it: "BOOKS/A.DAT" gives "BOOKS",
  // and "A.DAT" gives "".
  const std::size_t slash = entry.find('/');
  return slash == std::string::npos ? std::string() : entry.substr(0, slash);
}

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

std::string_view NameOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return "open";
    case FileOperation::Read: return "read";
    case FileOperation::Write: return "write";
    case FileOperation::Seek: return "seek";
    case FileOperation::Fsync: return "fsync";
    case FileOperation::Close: return "close";
    case FileOperation::Fstat: return "fstat";
    case FileOperation::Stat: return "stat";
    case FileOperation::Unlink: return "unlink";
    case FileOperation::Rename: return "rename";
    case FileOperation::ListDirectory: return "list";
    case FileOperation::Lock: return "lock";
    case FileOperation::Access: return "access";
  }
  return "?";
}

// The current directory has a node of its own that is not in names_; Resolve gives it for ".", and
// Fsync recognises it by its pointer.
FaultFileSystem::FaultFileSystem() : directory_(std::make_shared<Node>()) {
  directory_->directory = true;
  directory_->permissions = 0755;
  directory_->inode = 1;
}

FaultFileSystem::~FaultFileSystem() = default;

// ---- Setting up and looking -------------------------------------------

void FaultFileSystem::PutFile(const std::string& name, std::string_view bytes, mode_t permissions) {
  // A missing directory is made first, since a file's name may only stand below an existing one.
  if (const std::string directory = DirectoryPart(name); !directory.empty() && names_.count(directory) == 0)
    PutDirectory(directory);
  auto node = std::make_shared<Node>();
  Touch(*node);
  node->permissions = permissions & 07777;
  node->inode = nextInode_++;
  // Bytes and name are durable at once, so a file put in place survives a power cut without any
  // fsync. A file already there is replaced by a new node; descriptors open on the old one keep
  // it.
  node->data = node->synced = std::string(bytes);
  node->lowWater = bytes.size();
  names_[name] = node;
  durableNames_[name] = node;
}

void FaultFileSystem::PutDirectory(const std::string& name) {
  auto node = std::make_shared<Node>();
  node->directory = true;
  node->permissions = 0755;
  node->inode = nextInode_++;
  names_[name] = node;
  durableNames_[name] = node;
}

std::optional<std::string> FaultFileSystem::Contents(const std::string& name) const {
  auto found = names_.find(name);
  if (found == names_.end() || found->second->directory) return std::nullopt;
  return found->second->data;
}

// The clock moves one second with each change and never by itself, so a later change has a later
// time, however fast the test runs.
void FaultFileSystem::Touch(Node& node) { node.modified = ++clock_; }

// An empty result is the current directory and counts as found; only nullopt means that the parent
// is missing or is a file. Callers must therefore test for a value, not for an empty string.
std::optional<std::string> FaultFileSystem::ParentOf(const std::string& entry) const {
  const std::string directory = DirectoryPart(entry);
  if (directory.empty()) return directory;
  auto found = names_.find(directory);
  if (found == names_.end() || !found->second->directory) return std::nullopt;
  return directory;
}

// Makes the names in one directory durable as they are now. The old ones are erased first so that
// removals last as well: after NEW is renamed to OLD, only OLD remains durable, whereas without
// this call a power cut would undo the rename. Names inside another directory need a sync of that
// directory.
void FaultFileSystem::MakeDurable(const std::string& directory) {
  auto inside = [&directory](const std::string& name) { return DirectoryPart(name) == directory && name != directory; };
  std::erase_if(durableNames_, [&](const auto& entry) { return inside(entry.first); });
  for (const auto& [name, node] : names_)
    if (inside(name)) durableNames_[name] = node;
}

std::vector<std::string> FaultFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : names_) names.push_back(name);
  return names;
}

// ---- The schedule -------------------------------------------------------

void FaultFileSystem::StopAt(long operation) { stopAt_ = operation; }

// Operations are numbered from 1, as Begin counts before it compares, so 0 schedules nothing. Only
// the call with this number fails; those after it go on normally.
void FaultFileSystem::FailAt(long operation, int error) {
  failAt_ = operation;
  failError_ = error;
}

// Has an effect only if the call with this number is a write.
void FaultFileSystem::TearAt(long operation) { tearAt_ = operation; }

void FaultFileSystem::SetCapacity(std::size_t bytes) { capacity_ = bytes; }
void FaultFileSystem::SetDirectoryWritable(bool writable) { directoryWritable_ = writable; }
void FaultFileSystem::SetDescriptorLimit(int count) { descriptorLimit_ = count; }
void FaultFileSystem::SetLockWaitHook(std::function<void()> hook) { lockWaitHook_ = std::move(hook); }

// Starts the next run of the program: descriptors and their locks are gone, counting begins again
// and the schedule is empty. File contents stay, synced or not, and so do the capacity, the
// directory's writability, the descriptor limit and the lock hook.
void FaultFileSystem::Restart() {
  descriptors_.clear();
  count_ = 0;
  log_.clear();
  stopAt_ = 0;
  stopped_ = false;
  stopThrown_ = false;
  stoppedAt_ = 0;
  failAt_ = 0;
  failError_ = 0;
  tearAt_ = 0;
  torn_ = false;
}

void FaultFileSystem::PowerCut(PowerCutLoss loss) {
  Restart();
  names_ = durableNames_;
  for (auto& [name, node] : names_) {
    if (node->directory) continue;
    // A truncation may reach the disk though the bytes written after it do not. A file synced at
    // 300 bytes, truncated to 0 and rewritten with 500 comes back empty with this loss, and with
    // its 300 synced bytes otherwise.
    if (loss == PowerCutLoss::UnsyncedWrites) node->synced.resize(std::min(node->synced.size(), node->lowWater));
    node->data = node->synced;
    node->lowWater = node->data.size();
  }
}

// Every caller must return its failure when this gives false; errno is then already set. A call is
// counted and logged before the schedule is looked at, so a call that is made to fail appears in
// the log too.
bool FaultFileSystem::Begin(FileOperation operation, std::string_view target) {
  // Calls after the stop are neither counted nor logged, so the log ends with the call that
  // stopped the program.
  if (stopped_) {
    // The program is gone. The stop is raised at the first call that may
    // throw; nothing takes effect any more.
    if (!stopThrown_ && operation != FileOperation::Close && std::uncaught_exceptions() == 0) {
      stopThrown_ = true;
      throw SimulatedStop{stoppedAt_};
    }
    errno = EIO;
    return false;
  }
  ++count_;
  log_.push_back({count_, operation, std::string(target)});
  if (count_ == stopAt_) {
    stopped_ = true;
    stoppedAt_ = count_;
    // Closes are commonly made by destructors, and an exception that leaves a destructor, or meets
    // another during unwinding, ends the process. In those cases this call fails with EIO instead,
    // and the stop is raised by a later call that may throw.
    if (operation != FileOperation::Close && std::uncaught_exceptions() == 0) {
      stopThrown_ = true;
      throw SimulatedStop{count_};
    }
    errno = EIO;
    return false;
  }
  if (count_ == failAt_) {
    errno = failError_;
    return false;
  }
  return true;
}

// ---- Helpers ------------------------------------------------------------

FaultFileSystem::Descriptor* FaultFileSystem::Find(int fd) {
  auto found = descriptors_.find(fd);
  return found == descriptors_.end() ? nullptr : &found->second;
}

// Works for a bad descriptor too, because Begin needs a name for the log before the descriptor is
// checked. The view points into the descriptor and ends with it.
std::string_view FaultFileSystem::TargetOf(int fd) const {
  auto found = descriptors_.find(fd);
  return found == descriptors_.end() ? std::string_view("(bad descriptor)") : std::string_view(found->second.name);
}

// Turns a path into a key of names_: "./BOOKS/" gives "BOOKS", and "BOOKS/A.DAT" stays as it is.
// Absolute paths and paths more than one directory deep give nothing. A plain ".." passes through,
// so callers have to refuse it themselves.
std::optional<std::string> FaultFileSystem::EntryName(const char* path) {
  std::string_view name = path;
  while (name.starts_with("./")) name.remove_prefix(2);
  while (name.size() > 1 && name.ends_with('/')) name.remove_suffix(1);
  const std::size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    // One directory down, and no further.
    const std::string_view directory = name.substr(0, slash), entry = name.substr(slash + 1);
    if (directory.empty() || directory == "." || directory == ".." || entry.empty() || entry == "." ||
        entry == ".." || entry.find('/') != std::string_view::npos)
      return std::nullopt;
  }
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

// Sets errno to ENOENT whenever it returns null, so callers can return their failure directly.
FaultFileSystem::NodePointer FaultFileSystem::Resolve(const char* path) const {
  std::string_view whole = path;
  if (whole == "." || whole == "./") return directory_;
  std::optional<std::string> name = EntryName(path);
  if (!name || *name == "..") {
    errno = ENOENT;
    return nullptr;
  }
  auto found = names_.find(*name);
  if (found == names_.end()) {
    errno = ENOENT;
    return nullptr;
  }
  return found->second;
}

std::size_t FaultFileSystem::UsedBytes() const {
  // Files removed but still open keep their bytes, as on a real disk.
  std::vector<const Node*> counted;
  std::size_t used = 0;
  auto add = [&](const NodePointer& node) {
    // A node reached by several ways counts once: a 300-byte file with a name and two open
    // descriptors uses 300 bytes, not 900.
    if (std::find(counted.begin(), counted.end(), node.get()) != counted.end()) return;
    counted.push_back(node.get());
    used += node->data.size();
  };
  for (const auto& [name, node] : names_) add(node);
  for (const auto& [fd, descriptor] : descriptors_) add(descriptor.node);
  return used;
}

// Locks belong to descriptors, as with flock, so two descriptors on one file conflict even within
// one program. The asking descriptor is skipped by its address, which lets it change its own lock;
// it must therefore be the element in descriptors_, not a copy.
bool FaultFileSystem::Conflicts(const Descriptor& asking, bool exclusive) const {
  for (const auto& [fd, other] : descriptors_) {
    if (&other == &asking || other.node != asking.node || other.lock == LockHeld::None) continue;
    if (exclusive || other.lock == LockHeld::Exclusive) return true;
  }
  return false;
}

void FaultFileSystem::Fill(const Node& node, struct stat* status) const {
  std::memset(status, 0, sizeof *status);
  status->st_mode = (node.directory ? S_IFDIR : S_IFREG) | node.permissions;
  status->st_size = node.directory ? 4096 : static_cast<off_t>(node.data.size());
  status->st_nlink = 1;
  status->st_ino = static_cast<ino_t>(node.inode);
  status->st_blksize = 4096;
  // Counted in units of 512 bytes, rounded up: 300 bytes take 1, 4096 take 8.
  status->st_blocks = (status->st_size + 511) / 512;
  status->st_mtim.tv_sec = kFirstTime + node.modified;
}

// ---- The calls ------------------------------------------------------------

int FaultFileSystem::Open(const char* path, int flags, mode_t mode) {
  if (!Begin(FileOperation::Open, path)) return -1;
  int access = flags & O_ACCMODE;
  bool writing = access != O_RDONLY;
  NodePointer node = Resolve(path);
  if (node == nullptr) {
    std::optional<std::string> name = EntryName(path);
    // A missing parent directory and a path that is too deep give the same error as a missing
    // file.
    if (!(flags & O_CREAT) || !name || *name == ".." || !ParentOf(*name)) return Fail(ENOENT);
    if (flags & O_DIRECTORY) return Fail(EINVAL);
    if (!directoryWritable_) return Fail(EACCES);
  } else {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return Fail(EEXIST);
    if (node->directory) {
      if (writing || (flags & O_CREAT)) return Fail(EISDIR);
    } else {
      if (flags & O_DIRECTORY) return Fail(ENOTDIR);
      // The files belong to the user running the tests, who is no root.
      if ((writing && !(node->permissions & 0200)) || (access != O_WRONLY && !(node->permissions & 0400)))
        return Fail(EACCES);
    }
  }
  // The last check, made before anything changes: an open refused here has neither created nor
  // emptied a file.
  if (descriptorLimit_ && static_cast<int>(descriptors_.size()) >= *descriptorLimit_) return Fail(EMFILE);

  if (node == nullptr) {
    node = std::make_shared<Node>();
    // A mode of 0666 becomes 0644. The mode does not limit this open itself, only later ones.
    node->permissions = mode & 07777 & ~kUmask;
    node->inode = nextInode_++;
    Touch(*node);
    // The name is not durable yet. Until its directory is synced, a power cut loses the file, even
    // if the file itself was synced.
    names_[*EntryName(path)] = node;
  } else if ((flags & O_TRUNC) && writing && !node->directory) {
    node->data.clear();
    // The synced bytes stay, and the mark records that the file was empty for a moment, which
    // PowerCut needs to know.
    node->lowWater = 0;
    Touch(*node);
  }
  // The lowest free number is taken, as POSIX requires, so a closed number soon returns.
  int fd = kFirstDescriptor;
  while (descriptors_.count(fd) != 0) ++fd;
  descriptors_[fd] = Descriptor{node, path, access, (flags & O_APPEND) != 0};
  return fd;
}

ssize_t FaultFileSystem::Read(int fd, void* buffer, size_t size) {
  if (!Begin(FileOperation::Read, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr || d->access == O_WRONLY) return Fail(EBADF);
  if (d->node->directory) return Fail(EISDIR);
  const std::string& data = d->node->data;
  // An offset may lie past the end after a seek; leaving here also keeps the subtraction below
  // from wrapping round.
  if (d->offset >= static_cast<off_t>(data.size())) return 0;
  std::size_t n = std::min(size, data.size() - static_cast<std::size_t>(d->offset));
  std::memcpy(buffer, data.data() + d->offset, n);
  d->offset += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

ssize_t FaultFileSystem::Write(int fd, const void* buffer, size_t size) {
  if (!Begin(FileOperation::Write, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr || d->access == O_RDONLY) return Fail(EBADF);
  std::string& data = d->node->data;
  // Moved at each write, not just at the open, so that bytes added through another descriptor are
  // not overwritten.
  if (d->append) d->offset = static_cast<off_t>(data.size());
  std::size_t start = static_cast<std::size_t>(d->offset);
  if (size == 0) return 0;
  std::size_t n = size;
  // The write after a torn one fails, whichever file it goes to, so a caller that loops to write
  // the remainder meets the full disk. Later writes succeed again.
  if (torn_) {
    torn_ = false;
    return Fail(ENOSPC);
  }
  if (count_ == tearAt_) {
    torn_ = true;
    // Of 300 bytes, 150 are written. A single byte halves to none, and the result is 0 with the
    // failure still to come.
    n = size / 2;
    if (n == 0) return 0;
  }
  if (capacity_) {
    std::size_t used = UsedBytes();
    std::size_t room = used < *capacity_ ? *capacity_ - used : 0;
    // Only growth needs room, and a gap between the end and the offset is part of it; overwriting
    // is free.
    std::size_t growth = start + n > data.size() ? start + n - data.size() : 0;
    // With 100 bytes of room, writing 300 at offset 100 of a 200-byte file would grow it by 200,
    // so 200 are written: 100 over old bytes and 100 new. The min keeps n from wrapping when a gap
    // alone exceeds the room.
    if (growth > room) n -= std::min(n, growth - room);
    if (n == 0) return Fail(ENOSPC);
  }
  if (start + n > data.size()) data.resize(start + n, '\0');
  std::memcpy(data.data() + start, buffer, n);
  Touch(*d->node);
  d->offset += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

off_t FaultFileSystem::Seek(int fd, off_t offset, int whence) {
  if (!Begin(FileOperation::Seek, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr) return Fail(EBADF);
  off_t base = 0;
  switch (whence) {
    case SEEK_SET: break;
    case SEEK_CUR: base = d->offset; break;
    case SEEK_END: base = static_cast<off_t>(d->node->data.size()); break;
    default: return Fail(EINVAL);
  }
  // A position past the end is allowed and leaves the file's length alone; a later write fills the
  // gap with zeros.
  if (base + offset < 0) return Fail(EINVAL);
  d->offset = base + offset;
  return d->offset;
}

int FaultFileSystem::Fsync(int fd) {
  if (!Begin(FileOperation::Fsync, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr) return Fail(EBADF);
  if (d->node == directory_) {
    MakeDurable("");
  } else if (d->node->directory) {
    // The directory is found by the path it was opened with.
    if (std::optional<std::string> name = EntryName(d->name.c_str())) MakeDurable(*name);
  } else {
    // Makes the contents durable but not the name, for which the directory must be synced as well.
    d->node->synced = d->node->data;
    d->node->lowWater = d->node->data.size();
  }
  return 0;
}

int FaultFileSystem::Close(int fd) {
  // As on Linux, the descriptor is gone even when the close reports an
  // error, and with it any lock it held.
  const bool failed = !Begin(FileOperation::Close, TargetOf(fd));
  // When Begin has failed the call, its errno is kept rather than replaced by EBADF.
  if (descriptors_.erase(fd) == 0 && !failed) return Fail(EBADF);
  return failed ? -1 : 0;
}

int FaultFileSystem::Fstat(int fd, struct stat* status) {
  if (!Begin(FileOperation::Fstat, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr) return Fail(EBADF);
  Fill(*d->node, status);
  return 0;
}

int FaultFileSystem::Stat(const char* path, struct stat* status) {
  if (!Begin(FileOperation::Stat, path)) return -1;
  NodePointer node = Resolve(path);
  if (node == nullptr) return -1;
  Fill(*node, status);
  return 0;
}

std::string FaultFileSystem::PathAt(int directory, const char* name) const {
  // Builds on the path the directory was opened with: "BOOKS/" and "A.DAT" give "BOOKS/A.DAT",
  // while "." adds nothing.
  std::string path(TargetOf(directory));
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path == "." ? std::string(name) : path + "/" + name;
}

int FaultFileSystem::OpenAt(int directory, const char* name, int flags, mode_t mode) {
  // A bad directory descriptor is refused before Begin, so it is not counted; otherwise the call
  // counts once, as a plain open.
  if (Find(directory) == nullptr) return Fail(EBADF);
  return Open(PathAt(directory, name).c_str(), flags, mode);
}

int FaultFileSystem::StatAt(int directory, const char* name, struct stat* status) {
  if (Find(directory) == nullptr) return Fail(EBADF);
  return Stat(PathAt(directory, name).c_str(), status);
}

int FaultFileSystem::Unlink(const char* path) {
  if (!Begin(FileOperation::Unlink, path)) return -1;
  NodePointer node = Resolve(path);
  if (node == nullptr) return -1;
  if (node->directory) return Fail(EISDIR);
  if (!directoryWritable_) return Fail(EACCES);
  // Only the present name goes. Open descriptors keep the node, and the durable name stays until
  // the directory is synced, so a power cut can bring the file back.
  names_.erase(*EntryName(path));
  return 0;
}

int FaultFileSystem::Rename(const char* from, const char* to) {
  if (!Begin(FileOperation::Rename, std::string(from) + " -> " + to)) return -1;
  NodePointer source = Resolve(from);
  if (source == nullptr) return -1;
  std::optional<std::string> target = EntryName(to);
  if (source == directory_ || !target || *target == "..") return Fail(EBUSY);
  if (!ParentOf(*target)) return Fail(ENOENT);
  std::string sourceName = *EntryName(from);
  if (!directoryWritable_) return Fail(EACCES);
  // Compared as keys, so "./A" to "A" is also a rename to itself; without this return the erase
  // below would remove the file.
  if (sourceName == *target) return 0;
  auto existing = names_.find(*target);
  if (existing != names_.end()) {
    if (existing->second->directory && !source->directory) return Fail(EISDIR);
    if (!existing->second->directory && source->directory) return Fail(ENOTDIR);
  }
  // A file already at the target loses its name but stays usable through open descriptors.
  names_[*target] = source;
  names_.erase(sourceName);
  return 0;
}

int FaultFileSystem::Access(const char* path, int mode) {
  if (!Begin(FileOperation::Access, path)) return -1;
  NodePointer node = Resolve(path);
  if (node == nullptr) return -1;
  // For the current directory the test's switch decides, not the permission bits. A mode that asks
  // for neither reading nor writing needs only that the name exists.
  const bool writable = node == directory_ ? directoryWritable_ : (node->permissions & 0200) != 0;
  if ((mode & W_OK) != 0 && !writable) return Fail(EACCES);
  if ((mode & R_OK) != 0 && (node->permissions & 0400) == 0) return Fail(EACCES);
  return 0;
}

bool FaultFileSystem::ListDirectory(std::vector<std::string>& names) {
  // Cleared before Begin, so a failed listing leaves no names from an earlier one.
  names.clear();
  if (!Begin(FileOperation::ListDirectory, ".")) return false;
  names.push_back(".");
  names.push_back("..");
  for (const auto& [name, node] : names_)
    if (DirectoryPart(name).empty()) names.push_back(name);
  return true;
}

bool FaultFileSystem::ListDirectoryAt(const char* path, std::vector<std::string>& names) {
  names.clear();
  if (!Begin(FileOperation::ListDirectory, path)) return false;
  NodePointer node = Resolve(path);
  if (node == nullptr) return false;
  // Fail returns -1, so the comparison sets errno and gives false in one expression.
  if (!node->directory) return Fail(ENOTDIR) == 0;
  const std::string directory = node == directory_ ? std::string() : *EntryName(path);
  names.push_back(".");
  names.push_back("..");
  // Entries are given without their directory: "BOOKS/A.DAT" is listed as "A.DAT", the 1 skipping
  // the slash.
  for (const auto& [name, entry] : names_)
    if (DirectoryPart(name) == directory && name != directory)
      names.push_back(directory.empty() ? name : name.substr(directory.size() + 1));
  return true;
}

// There are no symbolic links here, and EINVAL is what readlink reports for a name that is none.
// The call is not counted or logged, and the name is not looked up.
int FaultFileSystem::ReadLink(const char*, std::string&) {
  errno = EINVAL;
  return -1;
}

int FaultFileSystem::Lock(int fd, bool exclusive, bool wait) {
  if (!Begin(FileOperation::Lock, TargetOf(fd))) return -1;
  Descriptor* d = Find(fd);
  if (d == nullptr) return Fail(EBADF);
  if (Conflicts(*d, exclusive)) {
    if (!wait) return Fail(EWOULDBLOCK);
    // Stands in for the time spent waiting: here a test can close the descriptor that holds the
    // lock.
    if (lockWaitHook_) lockWaitHook_();
    // Looked up again, since the hook may have closed this descriptor and the old pointer would
    // dangle.
    d = Find(fd);
    if (d == nullptr) return Fail(EBADF);
    // Nothing else could release the lock once the hook has returned, so the call fails instead of
    // waiting for ever.
    if (Conflicts(*d, exclusive)) return Fail(EDEADLK);
  }
  // Replaces a lock this descriptor already held, shared or exclusive; the lock ends when the
  // descriptor is closed.
  d->lock = exclusive ? LockHeld::Exclusive : LockHeld::Shared;
  return 0;
}

}  // namespace orbilex::testkit
