#include "support/dos_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/ascii_case.h"
#include "support/file_system.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

// A name with a directory part, or one that is no plain name, is never
// looked up: every file of the program lives in the current directory.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}


// The query found no file: the name is absent, or it is a link that leads
// nowhere.
bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

// Every open of a file of the program: a terminal or other device that
// takes the place of a file never becomes the controlling terminal and
// never makes the open wait.
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK;

// A file that nobody may write stands for a read-only file; it is refused
// even to a user (root) whom the system would let write it anyway.
bool IsReadOnly(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// The spellings looked for when the directory cannot be read (no free
// descriptor, say): the name as it is spelled, in upper case and in lower
// case (every spelling the program makes, and that of files copied from a
// DOS disk), those that are there, so that a file that is there is never
// taken for absent: Add would create a data file anew over its entries, or
// miss its own scratch file.
std::optional<std::string> SpellingTried(std::string_view name) {
  for (const std::string& spelling : {std::string(name), AsciiUpperCase(name), AsciiLowerCase(name)}) {
    struct stat status;
    if (Files().Stat(spelling.c_str(), &status) == 0 || !NothingThere(errno)) return spelling;
  }
  return std::nullopt;
}

// The listing that lookups reuse while a ListingReuse lives.
struct ReusedListing {
  int users = 0;
  bool listed = false;
  std::vector<std::string> names;
};
ReusedListing reused;

// The directory's names: the reused listing where there is one, taken at
// its first use, else a listing of their own. Null when the directory
// cannot be listed (errno tells why).
const std::vector<std::string>* ListNames(std::vector<std::string>& own) {
  if (reused.users == 0) return Files().ListDirectory(own) ? &own : nullptr;
  if (!reused.listed) reused.listed = Files().ListDirectory(reused.names);
  return reused.listed ? &reused.names : nullptr;
}

void NoteRemoved(const std::string& spelling) {
  if (reused.listed) std::erase(reused.names, spelling);
}

void NoteCreated(const std::string& spelling) {
  if (reused.listed && std::find(reused.names.begin(), reused.names.end(), spelling) == reused.names.end())
    reused.names.push_back(spelling);
}

}  // namespace

ListingReuse::ListingReuse() { ++reused.users; }

ListingReuse::~ListingReuse() {
  if (--reused.users > 0) return;
  reused.listed = false;
  reused.names.clear();
}

std::optional<std::string> FindDirectoryEntry(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  std::vector<std::string> own;
  const std::vector<std::string>* names = ListNames(own);
  if (names == nullptr) return SpellingTried(name);
  std::optional<std::string> found;
  for (const std::string& entry : *names) {
    if (entry == name) return entry;
    if (!found && EqualIgnoringAsciiCase(entry, name)) found = entry;
  }
  return found;
}

Failure FindEverySpelling(std::span<const std::string_view> names, std::span<std::vector<std::string>> spellings) {
  for (std::vector<std::string>& found : spellings) found.clear();
  std::vector<std::string> own;
  const std::vector<std::string>* entries = ListNames(own);
  if (entries == nullptr) return SystemFailure(".", errno);
  for (std::size_t i = 0; i < names.size() && i < spellings.size(); ++i) {
    if (!IsPlainName(names[i])) continue;
    for (const std::string& entry : *entries) {
      if (!EqualIgnoringAsciiCase(entry, names[i])) continue;
      // The exact spelling comes first, as FindDirectoryEntry gives it.
      if (entry == names[i]) {
        spellings[i].insert(spellings[i].begin(), entry);
      } else {
        spellings[i].push_back(entry);
      }
    }
  }
  return {};
}

Failure FindEverySpelling(std::string_view name, std::vector<std::string>& spellings) {
  return FindEverySpelling(std::span(&name, 1), std::span(&spellings, 1));
}

bool FileExists(std::string_view name) {
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return false;
  struct stat status;
  // A listed name that cannot be looked at (an I/O error, a loop of links)
  // counts as present, so that the open which follows reports the failure:
  // taken for absent, a data file would be created anew over its entries.
  if (Files().Stat(entry->c_str(), &status) != 0) return !NothingThere(errno);
  return S_ISREG(status.st_mode);
}

Failure DeleteFile(std::string_view name) {
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return Failure{kFileMissing, std::string(name)};
  if (Files().Unlink(entry->c_str()) != 0) return SystemFailure(*entry, errno);
  NoteRemoved(*entry);
  return {};
}

Failure RenameFile(std::string_view name, std::string_view newName) {
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return Failure{kFileMissing, std::string(name)};
  if (!IsPlainName(newName)) return Failure{kAccessDenied, std::string(newName)};
  const std::string spelled(newName);
  if (Files().Rename(entry->c_str(), spelled.c_str()) != 0) return SystemFailure(*entry, errno);
  NoteRemoved(*entry);
  NoteCreated(spelled);
  return {};
}

DosFile::~DosFile() {
  if (fd_ >= 0) Files().Close(fd_);
}

Failure DosFile::OpenExisting(std::string_view name) {
  if (fd_ >= 0) (void)Close();
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return Failure{kFileMissing, std::string(name)};
  int fd = Files().Open(entry->c_str(), O_RDWR | kOpenFlags, 0);
  if (fd < 0) return SystemFailure(*entry, errno);
  struct stat status;
  if (Files().Fstat(fd, &status) == 0 && (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    Files().Close(fd);
    return Failure{kAccessDenied, *entry};
  }
  fd_ = fd;
  name_ = *entry;
  return {};
}

Failure DosFile::Create(std::string_view name) {
  if (fd_ >= 0) (void)Close();
  if (!IsPlainName(name)) return Failure{kFileMissing, std::string(name)};
  std::string spelling = FindDirectoryEntry(name).value_or(std::string(name));
  struct stat status;
  int flags = O_RDWR | O_CREAT | O_TRUNC | kOpenFlags;
  if (Files().Stat(spelling.c_str(), &status) == 0) {
    // Only a plain file is truncated: never a directory, a device or a
    // pipe that bears the name (a link to a plain file is followed).
    if (!S_ISREG(status.st_mode) || IsReadOnly(status)) return Failure{kAccessDenied, spelling};
  } else if (NothingThere(errno)) {
    // A new file: never created through a link that leads nowhere, which
    // could put it outside the current directory.
    flags |= O_EXCL;
  } else {
    return SystemFailure(spelling, errno);
  }
  int fd = Files().Open(spelling.c_str(), flags, 0666);
  if (fd < 0) return SystemFailure(spelling, errno);
  NoteCreated(spelling);
  fd_ = fd;
  name_ = spelling;
  return {};
}

Failure DosFile::CreateAt(const std::string& path, mode_t mode) {
  if (fd_ >= 0) (void)Close();
  // A leftover of the name goes first, so that the new file is made where
  // the name is, never where a link there would lead.
  const bool plain = DirectoryOf(path).empty();
  if (!plain || FindDirectoryEntry(path) == path) {
    if (Files().Unlink(path.c_str()) != 0 && !NothingThere(errno)) return SystemFailure(path, errno);
    if (plain) NoteRemoved(path);
  }
  int fd = Files().Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, mode);
  if (fd < 0) return SystemFailure(path, errno);
  if (plain) NoteCreated(path);
  fd_ = fd;
  name_ = path;
  return {};
}

Failure DosFile::NotOpen() const { return Failure{kGeneralFailure, name_}; }

Failure DosFile::Read(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return NotOpen();
  auto* bytes = static_cast<char*>(buffer);
  while (got < size) {
    ssize_t n = Files().Read(fd_, bytes + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EIO) return Failure{kReadFault, name_, EIO};
      return SystemFailure(name_, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {};
}

Failure DosFile::Write(const void* buffer, std::size_t size) {
  if (fd_ < 0) return NotOpen();
  auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = Files().Write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(name_, errno);
    }
    // A write that takes nothing finds no room, whatever errno holds.
    if (n == 0) return Failure{kDiskFull, name_, ENOSPC};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Failure DosFile::Length(off_t& length) {
  if (fd_ < 0) return NotOpen();
  struct stat status;
  if (Files().Fstat(fd_, &status) != 0) return SystemFailure(name_, errno);
  length = status.st_size;
  return {};
}

Failure DosFile::Seek(off_t offset) {
  if (fd_ < 0) return NotOpen();
  if (Files().Seek(fd_, offset, SEEK_SET) < 0) return SystemFailure(name_, errno);
  return {};
}

Failure DosFile::Sync() {
  if (fd_ < 0) return NotOpen();
  if (Files().Fsync(fd_) != 0) return SystemFailure(name_, errno);
  return {};
}

Failure DosFile::Close() {
  if (fd_ < 0) return NotOpen();
  int fd = fd_;
  fd_ = -1;
  if (Files().Close(fd) != 0 && errno != EINTR) return SystemFailure(name_, errno);
  return {};
}

Failure SyncDirectory(std::string_view directory) {
  const std::string path = directory.empty() ? std::string(".") : std::string(directory);
  int fd = Files().Open(path.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return SystemFailure(path, errno);
  Failure failure = Files().Fsync(fd) != 0 ? SystemFailure(path, errno) : Failure{};
  Files().Close(fd);
  return failure;
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string LinkedPath(std::string_view spelling) {
  // As many links as the system follows in one lookup; a longer chain is
  // left where it stands, and whatever then uses it fails as the system does.
  constexpr int kMostLinks = 40;
  std::string path(spelling);
  for (int link = 0; link < kMostLinks; ++link) {
    std::string target;
    if (Files().ReadLink(path.c_str(), target) != 0 || target.empty()) return path;
    path = target.front() == '/' ? target : DirectoryOf(path) + target;
  }
  return path;
}

Failure ReplaceFile(const std::string& from, const std::string& to) {
  if (Files().Rename(from.c_str(), to.c_str()) != 0) return SystemFailure(from, errno);
  if (DirectoryOf(from).empty()) NoteRemoved(from);
  if (DirectoryOf(to).empty()) NoteCreated(to);
  return {};
}

Failure DirectoryWritable() {
  if (Files().Access(".", W_OK) != 0) return SystemFailure(".", errno);
  return {};
}

}  // namespace orbilex

