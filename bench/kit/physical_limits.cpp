/*
 * Performs the bare reads, writes and syncs that serve as reference for the program's file
 * operations, with no parsing or searching of the data. CrashSafeRebuildFloor rewrites a data file
 * by way of a synced scratch copy and a marker, and ImportFloor reads an input and writes two
 * files of given sizes. Their steps run in a fixed order, each sync finished before the next step
 * starts. Directory syncs go to the current directory, so the files must lie there. A system call
 * that fails throws, except for closing.
 */
#include "kit/physical_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "records/address_file.h"
#include "records/owner_marker.h"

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

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowSystemError("write");
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Writes the front bytes, then the next length bytes of `from`, into `to`
// in whole blocks of 64 KiB (the last one shorter).
void CopyInBlocks(int from, int to, std::span<const std::uint8_t> front, off_t length) {
  alignas(4096) static std::array<std::uint8_t, kBlock> block;
  // The front bytes share the first block with the file's: after a front of 100 bytes the first
  // read asks for 65,436, and the writes stay whole blocks. The front must be shorter than a
  // block, since a full one leaves no room and the read of 0 bytes would pass for an early end.
  std::size_t used = std::min(front.size(), block.size());
  std::copy_n(front.begin(), used, block.begin());
  // Both descriptors are used from their current offsets, which the caller sets. A short read only
  // fills the block further; nothing is written until it is full or the length is used up.
  while (length > 0) {
    const std::size_t wanted = std::min<std::size_t>(block.size() - used, static_cast<std::size_t>(length));
    ssize_t n = ::read(from, block.data() + used, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystemError("read");
    if (n == 0) throw std::runtime_error("read: the file ended early");
    used += static_cast<std::size_t>(n);
    length -= n;
    if (used == block.size()) {
      WriteAll(to, block.data(), used);
      used = 0;
    }
  }
  if (used > 0) WriteAll(to, block.data(), used);
}

void SyncOrThrow(int fd) {
  if (::fsync(fd) != 0) ThrowSystemError("fsync");
}

// Syncing a file does not by itself make its directory entry durable; the directory needs an fsync
// of its own after names are added or removed.
void SyncDirectoryOrThrow() {
  int fd = OpenOrThrow(".", O_RDONLY | O_DIRECTORY);
  SyncOrThrow(fd);
  ::close(fd);
}

// The floor's marker, under a name the program does not know.
constexpr const char* kMarkerFile = "LIMIT.OWN";

void WriteMarker() {
  static constexpr std::array<std::uint8_t, kOwnerMarkerVersion3Size> kBytes{};
  int marker = OpenOrThrow(kMarkerFile, O_WRONLY | O_CREAT | O_TRUNC);
  WriteAll(marker, kBytes.data(), kBytes.size());
  SyncOrThrow(marker);
  ::close(marker);
}

// A new file of that many bytes, written in 64 KiB blocks and synced.
void WriteSyncedFileOfSize(std::string_view name, long long size) {
  alignas(4096) static const std::array<std::uint8_t, kBlock> kBlockBytes{};
  int fd = OpenOrThrow(name, O_WRONLY | O_CREAT | O_TRUNC);
  // For 150,000 bytes this writes 65,536 twice and then 18,928. A size of 0 leaves an empty file,
  // still synced.
  for (long long left = size; left > 0; left -= static_cast<long long>(kBlock))
    WriteAll(fd, kBlockBytes.data(), static_cast<std::size_t>(std::min<long long>(left, kBlock)));
  SyncOrThrow(fd);
  ::close(fd);
}

}  // namespace

long ReadOnce(std::string_view name) {
  alignas(4096) static std::array<char, kBlock> block;
  int fd = OpenOrThrow(name, O_RDONLY);
  long total = 0;
  // Ends only at a read of 0 bytes; an interrupted read is simply tried again. The bytes are
  // dropped and just their number is returned.
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystemError("read");
    total += n;
  }
  ::close(fd);
  return total;
}

void WriteInBlocks(std::string_view name, std::string_view bytes, bool sync) {
  int fd = OpenOrThrow(name, O_WRONLY | O_CREAT | O_TRUNC);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += kBlock)
    WriteAll(fd, data + at, std::min(kBlock, bytes.size() - at));
  // Without sync the bytes may still be only in the page cache on return, so a timing then leaves
  // out the wait for the disk.
  if (sync) SyncOrThrow(fd);
  ::close(fd);
}

void CrashSafeRebuildFloor(std::string_view dataFile, std::string_view scratchFile,
                           std::span<const std::uint8_t> addInFront) {
  int data = OpenOrThrow(dataFile, O_RDWR);
  struct stat status;
  if (::fstat(data, &status) != 0) ThrowSystemError("fstat");
  const off_t length = status.st_size;
  if (length < kRecordSize) throw std::runtime_error(std::string(dataFile) + " holds no record");
  int scratch = OpenOrThrow(scratchFile, O_RDWR | O_CREAT | O_TRUNC);
  // The whole old content goes to the scratch file, and is synced together with the marker and
  // both names, before the data file is emptied. At each moment one complete copy is therefore on
  // disk.
  CopyInBlocks(data, scratch, {}, length);
  SyncOrThrow(scratch);     // 1: the scratch copy
  WriteMarker();            // 2: the marker
  SyncDirectoryOrThrow();   // 3: both names
  // Copying left both offsets at the end, and ftruncate does not move them. Without the seeks the
  // scratch file would read as ended and the new data would begin after a gap.
  if (::ftruncate(data, 0) != 0 || ::lseek(data, 0, SEEK_SET) != 0 || ::lseek(scratch, 0, SEEK_SET) != 0)
    ThrowSystemError("emptying the data file");
  // An empty addInFront stands for a deletion: everything but the last record is copied back, so a
  // file of one record ends up empty. Otherwise the new bytes go first and the whole old content
  // follows.
  CopyInBlocks(scratch, data, addInFront, addInFront.empty() ? length - kRecordSize : length);
  SyncOrThrow(data);        // 4: the new data
  ::close(data);
  ::close(scratch);
  if (::unlink(kMarkerFile) != 0 || ::unlink(std::string(scratchFile).c_str()) != 0) ThrowSystemError("unlink");
  SyncDirectoryOrThrow();   // 5: the commit
}

void ImportFloor(std::string_view input, std::string_view journalFile, long long journalBytes,
                 std::string_view dataFile, long long dataBytes) {
  ReadOnce(input);
  WriteSyncedFileOfSize(journalFile, journalBytes);  // 1: the journal
  WriteSyncedFileOfSize(dataFile, dataBytes);        // 2: the data file
  SyncDirectoryOrThrow();                            // 3: both names
}

}  // namespace orbilex::bench
