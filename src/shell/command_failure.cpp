/*
 * Stands in front of the file system that was in use, passes each call on, and keeps the file name
 * and errno of the latest one. When the stop line starts to arrive on the redirected standard
 * output, that latest call is frozen as the cause, and Describe later joins it with the system's
 * reason or the exit code's meaning, and with the line itself. The witness must live as long as
 * the work it watches, since its destructor puts the file system and the output back.
 */
#include "shell/command_failure.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

// The output hook is a plain function without an object, so it finds the witness here; only one
// witness at a time can be reached.
FailureWitness* watching = nullptr;

// What the failure code means where no error number tells the reason.
std::string MeaningOf(int code) {
  switch (code) {
    case kFileMissing: return "file missing";
    case kNoFreeHandle: return "no free file handle";
    case kAccessDenied: return "access denied (a read-only file, or no plain file of that name)";
    case kReadPastEnd: return "a record read came back short (not a whole number of 142-byte records)";
    case kDiskFull: return "the disk is full";
    default: return "device error";
  }
}

}  // namespace

FailureWitness::FailureWitness() : inner_(Files()) {
  // inner_ is already taken at this point; read after this call, it would be the witness itself.
  SetFileSystem(this);
  watching = this;
  SetStandardOutput(&CatchStopLine);
}

FailureWitness::~FailureWitness() {
  SetStandardOutput(nullptr);
  watching = nullptr;
  SetFileSystem(&inner_);
}

void FailureWitness::CatchStopLine(std::uint8_t code) {
  if (watching == nullptr) return;
  // Only the line's first character copies the call, so file calls made after the stop began
  // cannot replace the cause.
  if (watching->stopLine_.empty()) watching->atStop_ = watching->last_;
  watching->stopLine_ += static_cast<char>(code);
}

std::string FailureWitness::Describe(int exitCode) const {
  std::string file = atStop_.file == "." ? "the current directory" : atStop_.file;
  std::string text = file.empty() ? "" : file + ": ";
  // Error 0 means the last call did not fail, as with a short read, so the exit code has to
  // explain the stop.
  text += atStop_.error != 0 ? std::strerror(atStop_.error) : MeaningOf(exitCode);
  // "Runtime error 005 at 1A2B:0042." and its line end.
  std::string line = stopLine_;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '.')) line.pop_back();
  if (!line.empty()) {
    line[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    text += " (" + line + ")";
  }
  return text;
}

std::string FailureWitness::FileOf(int fd) const {
  const auto found = open_.find(fd);
  return found == open_.end() ? std::string() : found->second;
}

template <typename Result>
Result FailureWitness::Note(const std::string& file, Result result, bool failed) {
  // errno is taken only on failure, since a successful call may leave an old value in it.
  last_ = Call{file, failed ? errno : 0};
  return result;
}

int FailureWitness::Open(const char* path, int flags, mode_t mode) {
  const int fd = inner_.Open(path, flags, mode);
  if (fd >= 0) open_[fd] = path;
  return Note(path, fd, fd < 0);
}

ssize_t FailureWitness::Read(int fd, void* buffer, size_t size) {
  const ssize_t got = inner_.Read(fd, buffer, size);
  return Note(FileOf(fd), got, got < 0);
}

ssize_t FailureWitness::Write(int fd, const void* buffer, size_t size) {
  const ssize_t done = inner_.Write(fd, buffer, size);
  // A write that takes nothing is a full disk, whatever errno holds.
  if (done == 0) errno = ENOSPC;
  return Note(FileOf(fd), done, done <= 0);
}

off_t FailureWitness::Seek(int fd, off_t offset, int whence) {
  const off_t at = inner_.Seek(fd, offset, whence);
  return Note(FileOf(fd), at, at < 0);
}

int FailureWitness::Fsync(int fd) {
  const int result = inner_.Fsync(fd);
  return Note(FileOf(fd), result, result != 0);
}

int FailureWitness::Close(int fd) {
  // The name is looked up before the erase because Note still needs it; the number is forgotten
  // even if the close fails, as a later open may reuse it.
  const std::string file = FileOf(fd);
  open_.erase(fd);
  const int result = inner_.Close(fd);
  return Note(file, result, result != 0);
}

int FailureWitness::Fstat(int fd, struct stat* status) {
  const int result = inner_.Fstat(fd, status);
  return Note(FileOf(fd), result, result != 0);
}

int FailureWitness::Stat(const char* path, struct stat* status) {
  const int result = inner_.Stat(path, status);
  return Note(path, result, result != 0);
}

int FailureWitness::Unlink(const char* path) {
  const int result = inner_.Unlink(path);
  return Note(path, result, result != 0);
}

int FailureWitness::Rename(const char* from, const char* to) {
  const int result = inner_.Rename(from, to);
  return Note(from, result, result != 0);
}

int FailureWitness::Lock(int fd, bool exclusive, bool wait) {
  const int result = inner_.Lock(fd, exclusive, wait);
  return Note(FileOf(fd), result, result != 0);
}

bool FailureWitness::ListDirectory(std::vector<std::string>& names) {
  const bool listed = inner_.ListDirectory(names);
  // A listing has no path, so "." stands for it and Describe words it as the current directory.
  return Note(".", listed, !listed);
}

}  // namespace orbilex
