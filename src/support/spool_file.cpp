/*
 * Gathers appended bytes in a 1 MiB block and moves them to a temporary file whenever the block
 * fills. The data thus lies in two parts, written_ bytes in the file and then held_ bytes in
 * memory, and reading and cutting both go by that border. Transfers give their own offsets through
 * pwrite and pread, so appends and reads can mix without a seek.
 */
#include "support/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

std::string TemporaryDirectory() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && named[0] == '/' ? named : "/tmp";
}

}  // namespace

SpoolFile::SpoolFile() : directory_(TemporaryDirectory()), block_(std::make_unique<std::uint8_t[]>(kBlock)) {
  fd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a name no other can have,
    // removed before anything is written.
    std::string path = directory_ + "/orbilex-XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ >= 0 && ::unlink(path.c_str()) != 0) {
      // close may change errno, and the failure raised below must carry unlink's.
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      errno = error;
    }
  }
  if (fd_ < 0) Fail(errno);
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpoolFile::Fail(int error) const {
  RaiseFailure(SystemFailure("a temporary file in " + directory_, error));
}

// The counts move only once the whole block is in the file, as each retry reckons its offset from
// the old written_.
void SpoolFile::WriteHeld() {
  for (std::size_t done = 0; done < held_;) {
    const ssize_t n = ::pwrite(fd_, block_.get() + done, held_ - done, static_cast<off_t>(written_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  written_ += held_;
  held_ = 0;
}

void SpoolFile::Append(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Never 0: a full block is emptied at once, so held_ is below kBlock here.
    const std::size_t taken = std::min(bytes.size(), kBlock - held_);
    std::memcpy(block_.get() + held_, bytes.data(), taken);
    held_ += taken;
    bytes = bytes.subspan(taken);
    if (held_ == kBlock) WriteHeld();
  }
}

void SpoolFile::ReadAt(std::uint64_t at, std::span<std::uint8_t> into) {
  // What lies in the file, then what is still held.
  while (!into.empty() && at < written_) {
    const std::size_t wanted = std::min<std::uint64_t>(into.size(), written_ - at);
    const ssize_t n = ::pread(fd_, into.data(), wanted, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO);
    at += static_cast<std::size_t>(n);
    into = into.subspan(static_cast<std::size_t>(n));
  }
  // With written_ 1048576, 10 bytes read at 1048570 take 6 from the file and 4 from the block's
  // start.
  if (!into.empty()) std::memcpy(into.data(), block_.get() + (at - written_), into.size());
}

void SpoolFile::CutTo(std::uint64_t size) {
  // With written_ 1048576 and held_ 500, a cut to 1048676 keeps 100 held bytes; a size past the
  // end changes nothing.
  if (size >= written_) {
    held_ = static_cast<std::size_t>(std::min<std::uint64_t>(size - written_, held_));
    return;
  }
  held_ = 0;
  written_ = size;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(errno);
}

// The file is captured by reference and must outlive the reader.
SpoolReader::SpoolReader(SpoolFile& file, std::size_t block)
    : BlockReader(
          [&file](std::uint64_t at, std::uint8_t* into, std::size_t size) -> std::size_t {
            if (at >= file.Size()) return 0;
            const std::size_t got = std::min<std::uint64_t>(size, file.Size() - at);
            file.ReadAt(at, std::span(into, got));
            return got;
          },
          0, file.Size(), block) {}

}  // namespace orbilex
