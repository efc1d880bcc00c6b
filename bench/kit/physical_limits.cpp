#include "kit/physical_limits.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

namespace orbilex::bench {
namespace {

// The blocks lie on page boundaries, where the copies to and from the page
// cache run fastest.
constexpr std::size_t kBlock = 64 * 1024;

int OpenOrThrow(std::string_view name, int flags) {
  int fd = ::open(std::string(name).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + std::string(name) + ": " + std::strerror(errno));
  return fd;
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Copy(int from, int to) {
  alignas(4096) static std::array<char, kBlock> block;
  for (;;) {
    ssize_t n = ::read(from, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("read: ") + std::strerror(errno));
    if (n == 0) return;
    WriteAll(to, block.data(), static_cast<std::size_t>(n));
  }
}

void SyncOrThrow(int fd) {
  if (::fsync(fd) != 0) throw std::runtime_error(std::string("fsync: ") + std::strerror(errno));
}

void SyncDirectoryOrThrow() {
  int fd = OpenOrThrow(".", O_RDONLY | O_DIRECTORY);
  SyncOrThrow(fd);
  ::close(fd);
}

void ApplySyncs(const std::vector<SyncPoint>& plan, bool afterTruncation, int data, int scratch) {
  for (const SyncPoint& point : plan) {
    if (point.afterTruncation != afterTruncation) continue;
    switch (point.target) {
      case SyncPoint::Target::DataFile: SyncOrThrow(data); break;
      case SyncPoint::Target::ScratchFile: SyncOrThrow(scratch); break;
      // A file of its own (a marker, a lock) is as cheap to sync as the
      // directory that names it.
      case SyncPoint::Target::Directory:
      case SyncPoint::Target::OtherFile: SyncDirectoryOrThrow(); break;
    }
  }
}

}  // namespace

long ReadOnce(std::string_view name) {
  alignas(4096) static std::array<char, kBlock> block;
  int fd = OpenOrThrow(name, O_RDONLY);
  long total = 0;
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("read: ") + std::strerror(errno));
    total += n;
  }
  ::close(fd);
  return total;
}

void WriteInBlocks(std::string_view name, std::string_view bytes, std::size_t block, bool sync) {
  int fd = OpenOrThrow(name, O_WRONLY | O_CREAT | O_TRUNC);
  for (std::size_t at = 0; at < bytes.size(); at += block)
    WriteAll(fd, bytes.data() + at, std::min(block, bytes.size() - at));
  if (sync) SyncOrThrow(fd);
  ::close(fd);
}

void CopyOutAndBack(std::string_view dataFile, std::string_view scratchFile, const std::vector<SyncPoint>& plan) {
  int data = OpenOrThrow(dataFile, O_RDWR);
  int scratch = OpenOrThrow(scratchFile, O_RDWR | O_CREAT | O_TRUNC);
  Copy(data, scratch);
  ApplySyncs(plan, false, data, scratch);
  if (::ftruncate(data, 0) != 0 || ::lseek(data, 0, SEEK_SET) != 0 || ::lseek(scratch, 0, SEEK_SET) != 0)
    throw std::runtime_error(std::string("emptying the data file: ") + std::strerror(errno));
  Copy(scratch, data);
  ApplySyncs(plan, true, data, scratch);
  ::close(data);
  ::close(scratch);
  ::unlink(std::string(scratchFile).c_str());
}

SyncRecorder::SyncRecorder(std::string dataFile, std::string scratchFile)
    : dataFile_(std::move(dataFile)), scratchFile_(std::move(scratchFile)) {}

int SyncRecorder::Open(const char* path, int flags, mode_t mode) {
  int fd = FileSystem::Open(path, flags, mode);
  if (fd >= 0) open_.emplace_back(fd, path);
  if (fd >= 0 && (flags & O_TRUNC) != 0 && ::strcasecmp(path, dataFile_.c_str()) == 0) truncated_ = true;
  return fd;
}

int SyncRecorder::Fsync(int fd) {
  SyncPoint::Target target = SyncPoint::Target::OtherFile;
  for (const auto& [openFd, path] : open_) {
    if (openFd != fd) continue;
    if (path == ".")
      target = SyncPoint::Target::Directory;
    else if (::strcasecmp(path.c_str(), dataFile_.c_str()) == 0)
      target = SyncPoint::Target::DataFile;
    else if (::strcasecmp(path.c_str(), scratchFile_.c_str()) == 0)
      target = SyncPoint::Target::ScratchFile;
  }
  plan_.push_back({target, truncated_});
  return FileSystem::Fsync(fd);
}

int SyncRecorder::Close(int fd) {
  std::erase_if(open_, [fd](const auto& entry) { return entry.first == fd; });
  return FileSystem::Close(fd);
}

std::string Describe(const std::vector<SyncPoint>& plan, std::string_view dataFile) {
  if (plan.empty()) return "no fsync";
  std::map<std::string, int> counts;
  for (const SyncPoint& point : plan) {
    std::string name;
    switch (point.target) {
      case SyncPoint::Target::DataFile: name = dataFile; break;
      case SyncPoint::Target::ScratchFile: name = "scratch file"; break;
      case SyncPoint::Target::Directory: name = "directory"; break;
      case SyncPoint::Target::OtherFile: name = "other file"; break;
    }
    if (dataFile == "data file") name += point.afterTruncation ? " (copy back)" : " (copy out)";
    ++counts[name];
  }
  std::string text;
  for (const auto& [name, count] : counts) text += (text.empty() ? "" : ", ") + std::to_string(count) + "x " + name;
  return "fsyncs: " + text;
}

}  // namespace orbilex::bench
