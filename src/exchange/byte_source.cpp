/*
 * Serves input from memory or a file descriptor through the same two calls; a negative descriptor
 * means memory. Peek buffers file bytes in pending_, and Read hands those out before reading
 * straight into the caller's buffer. End of file and a read error both stick, so no read follows
 * either.
 */
#include "exchange/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orbilex {

ByteSource ByteSource::OfBytes(std::string_view bytes) {
  ByteSource source;
  source.memory_ = bytes;
  return source;
}

ByteSource ByteSource::OfBytesInPieces(std::string_view bytes, std::size_t piece) {
  ByteSource source = OfBytes(bytes);
  // A piece of 0 would make Read return 0, which means the end of the input.
  source.piece_ = std::max<std::size_t>(piece, 1);
  return source;
}

ByteSource ByteSource::OfFile(int fd) {
  ByteSource source;
  source.fd_ = fd;
  return source;
}

void ByteSource::Fill(std::size_t size) {
  // Taken bytes go first, so that pending_.size() below counts only untaken ones; views from an
  // earlier Peek become invalid.
  if (pendingAt_ > 0) {
    pending_.erase(0, pendingAt_);
    pendingAt_ = 0;
  }
  while (pending_.size() < size && !ended_ && error_ == 0) {
    const std::size_t old = pending_.size();
    pending_.resize(std::max(size, old + 65536));
    const ssize_t got = ::read(fd_, pending_.data() + old, pending_.size() - old);
    pending_.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got == 0) ended_ = true;
    if (got < 0 && errno != EINTR) error_ = errno;
  }
}

std::string_view ByteSource::Peek(std::size_t size) {
  if (fd_ < 0) return memory_.substr(0, size);
  if (pending_.size() - pendingAt_ < size) Fill(size);
  return std::string_view(pending_).substr(pendingAt_, size);
}

std::size_t ByteSource::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) {
    const std::size_t taken = std::min({size, memory_.size(), piece_});
    std::memcpy(buffer, memory_.data(), taken);
    memory_.remove_prefix(taken);
    return taken;
  }
  std::size_t taken = std::min(size, pending_.size() - pendingAt_);
  std::memcpy(buffer, pending_.data() + pendingAt_, taken);
  pendingAt_ += taken;
  if (pendingAt_ == pending_.size()) {
    pending_.clear();
    pendingAt_ = 0;
  }
  while (taken < size && !ended_ && error_ == 0) {
    const ssize_t got = ::read(fd_, buffer + taken, size - taken);
    if (got == 0) ended_ = true;
    // An interrupted read is tried again.
    if (got < 0 && errno != EINTR) error_ = errno;
    if (got > 0) taken += static_cast<std::size_t>(got);
    // With 10 bytes pending and 100 asked for, this adds at most 90.
    if (got > 0) break;  // a pipe gives what it has: hand it over
  }
  return taken;
}

}  // namespace orbilex
