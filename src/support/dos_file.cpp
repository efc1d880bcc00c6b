#include "support/dos_file.h"

#include <fcntl.h>
#include <unistd.h>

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

FailureCode LastError() { return FailureFromErrno(errno); }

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

}  // namespace

std::optional<std::string> FindDirectoryEntry(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  std::vector<std::string> names;
  if (!Files().ListDirectory(names)) return SpellingTried(name);
  std::optional<std::string> found;
  for (const std::string& entry : names) {
    if (entry == name) return entry;
    if (!found && EqualIgnoringAsciiCase(entry, name)) found = entry;
  }
  return found;
}

FailureCode FindEverySpelling(std::span<const std::string_view> names, std::span<std::vector<std::string>> spellings) {
  for (std::vector<std::string>& found : spellings) found.clear();
  std::vector<std::string> entries;
  if (!Files().ListDirectory(entries)) return LastError();
  for (std::size_t i = 0; i < names.size() && i < spellings.size(); ++i) {
    if (!IsPlainName(names[i])) continue;
    for (const std::string& entry : entries) {
      if (!EqualIgnoringAsciiCase(entry, names[i])) continue;
      // The exact spelling comes first, as FindDirectoryEntry gives it.
      if (entry == names[i]) {
        spellings[i].insert(spellings[i].begin(), entry);
      } else {
        spellings[i].push_back(entry);
      }
    }
  }
  return kNoFailure;
}

FailureCode FindEverySpelling(std::string_view name, std::vector<std::string>& spellings) {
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

FailureCode DeleteFile(std::string_view name) {
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return kFileMissing;
  if (Files().Unlink(entry->c_str()) != 0) return LastError();
  return kNoFailure;
}

FailureCode RenameFile(std::string_view name, std::string_view newName) {
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return kFileMissing;
  if (!IsPlainName(newName)) return kAccessDenied;
  if (Files().Rename(entry->c_str(), std::string(newName).c_str()) != 0) return LastError();
  return kNoFailure;
}

DosFile::~DosFile() {
  if (fd_ >= 0) Files().Close(fd_);
}

FailureCode DosFile::OpenExisting(std::string_view name) {
  if (fd_ >= 0) Close();
  std::optional<std::string> entry = FindDirectoryEntry(name);
  if (!entry) return kFileMissing;
  int fd = Files().Open(entry->c_str(), O_RDWR | kOpenFlags, 0);
  if (fd < 0) return LastError();
  struct stat status;
  if (Files().Fstat(fd, &status) == 0 && (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    Files().Close(fd);
    return kAccessDenied;
  }
  fd_ = fd;
  name_ = *entry;
  return kNoFailure;
}

FailureCode DosFile::Create(std::string_view name) {
  if (fd_ >= 0) Close();
  if (!IsPlainName(name)) return kFileMissing;
  std::string spelling = FindDirectoryEntry(name).value_or(std::string(name));
  struct stat status;
  int flags = O_RDWR | O_CREAT | O_TRUNC | kOpenFlags;
  if (Files().Stat(spelling.c_str(), &status) == 0) {
    // Only a plain file is truncated: never a directory, a device or a
    // pipe that bears the name (a link to a plain file is followed).
    if (!S_ISREG(status.st_mode) || IsReadOnly(status)) return kAccessDenied;
  } else if (NothingThere(errno)) {
    // A new file: never created through a link that leads nowhere, which
    // could put it outside the current directory.
    flags |= O_EXCL;
  } else {
    return LastError();
  }
  int fd = Files().Open(spelling.c_str(), flags, 0666);
  if (fd < 0) return LastError();
  fd_ = fd;
  name_ = spelling;
  return kNoFailure;
}

FailureCode DosFile::Read(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return kGeneralFailure;
  auto* bytes = static_cast<char*>(buffer);
  while (got < size) {
    ssize_t n = Files().Read(fd_, bytes + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? kReadFault : LastError();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kNoFailure;
}

FailureCode DosFile::Write(const void* buffer, std::size_t size) {
  if (fd_ < 0) return kGeneralFailure;
  auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = Files().Write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) return kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kNoFailure;
}

FailureCode DosFile::Length(off_t& length) {
  if (fd_ < 0) return kGeneralFailure;
  struct stat status;
  if (Files().Fstat(fd_, &status) != 0) return LastError();
  length = status.st_size;
  return kNoFailure;
}

FailureCode DosFile::Seek(off_t offset) {
  if (fd_ < 0) return kGeneralFailure;
  if (Files().Seek(fd_, offset, SEEK_SET) < 0) return LastError();
  return kNoFailure;
}

FailureCode DosFile::Sync() {
  if (fd_ < 0) return kGeneralFailure;
  if (Files().Fsync(fd_) != 0) return LastError();
  return kNoFailure;
}

FailureCode DosFile::Close() {
  if (fd_ < 0) return kGeneralFailure;
  int fd = fd_;
  fd_ = -1;
  if (Files().Close(fd) != 0 && errno != EINTR) return LastError();
  return kNoFailure;
}

FailureCode SyncDirectory() {
  int fd = Files().Open(".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return LastError();
  FailureCode code = Files().Fsync(fd) != 0 ? LastError() : kNoFailure;
  Files().Close(fd);
  return code;
}

FailureCode DirectoryWritable() {
  if (Files().Access(".", W_OK) != 0) return LastError();
  return kNoFailure;
}

}  // namespace orbilex

