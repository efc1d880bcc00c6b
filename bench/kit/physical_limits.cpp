#include "kit/physical_limits.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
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

// A small file of the limit's own where the operation syncs one of its own
// (the owner marker): rewritten before each sync, as the marker is, and
// removed at the end.
constexpr const char* kOwnFile = "LIMIT.OWN";

void SyncOwnFile(int own) {
  static unsigned long turn = 0;
  char bytes[32] = {};
  std::memcpy(bytes, &++turn, sizeof turn);
  if (::pwrite(own, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    throw std::runtime_error(std::string("write: ") + std::strerror(errno));
  SyncOrThrow(own);
}

// The syncs of the plan from `from` (inclusive) to `to` (exclusive) that are
// of the phase.
void ApplySyncs(const std::vector<SyncPoint>& plan, std::size_t from, std::size_t to, bool afterTruncation, int data,
                int scratch, int own) {
  for (std::size_t i = from; i < to; ++i) {
    const SyncPoint& point = plan[i];
    if (point.afterTruncation != afterTruncation) continue;
    switch (point.target) {
      case SyncPoint::Target::DataFile: SyncOrThrow(data); break;
      case SyncPoint::Target::ScratchFile: SyncOrThrow(scratch); break;
      case SyncPoint::Target::Directory: SyncDirectoryOrThrow(); break;
      case SyncPoint::Target::OtherFile: SyncOwnFile(own); break;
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

void WriteInBlocks(std::string_view name, std::string_view bytes, bool sync) {
  int fd = OpenOrThrow(name, O_WRONLY | O_CREAT | O_TRUNC);
  for (std::size_t at = 0; at < bytes.size(); at += kBlock)
    WriteAll(fd, bytes.data() + at, std::min(kBlock, bytes.size() - at));
  if (sync) SyncOrThrow(fd);
  ::close(fd);
}

void CopyOutAndBack(std::string_view dataFile, std::string_view scratchFile, const std::vector<SyncPoint>& plan) {
  const bool ownFile = std::any_of(plan.begin(), plan.end(),
                                   [](const SyncPoint& point) { return point.target == SyncPoint::Target::OtherFile; });
  // The directory syncs at the very end follow the removal of the files.
  std::size_t end = plan.size();
  while (end > 0 && plan[end - 1].target == SyncPoint::Target::Directory) --end;
  int own = ownFile ? OpenOrThrow(kOwnFile, O_RDWR | O_CREAT | O_TRUNC) : -1;
  int data = OpenOrThrow(dataFile, O_RDWR);
  int scratch = OpenOrThrow(scratchFile, O_RDWR | O_CREAT | O_TRUNC);
  Copy(data, scratch);
  ApplySyncs(plan, 0, plan.size(), false, data, scratch, own);
  if (::ftruncate(data, 0) != 0 || ::lseek(data, 0, SEEK_SET) != 0 || ::lseek(scratch, 0, SEEK_SET) != 0)
    throw std::runtime_error(std::string("emptying the data file: ") + std::strerror(errno));
  Copy(scratch, data);
  ApplySyncs(plan, 0, end, true, data, scratch, own);
  ::close(data);
  ::close(scratch);
  ::unlink(std::string(scratchFile).c_str());
  if (ownFile) {
    ::close(own);
    ::unlink(kOwnFile);
  }
  ApplySyncs(plan, end, plan.size(), true, data, scratch, own);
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
