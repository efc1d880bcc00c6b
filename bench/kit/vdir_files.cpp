/*
 * Builds a directory of generated vCard files and performs the bare listing, stat and read passes
 * over such a directory. Card contents and names follow from the card number alone, so the same
 * count gives the same files apart from their times. Failed system calls here surface as
 * exceptions carrying the errno text.
 */
#include "kit/vdir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "kit/physical_limits.h"

namespace orbilex::bench {
namespace {

constexpr long kSecondsInADay = 24 * 60 * 60;

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

struct Directory {
  explicit Directory(const std::string& path) : handle(::opendir(path.c_str())) {
    // A throw here means the destructor never runs, so closedir is not handed a null handle.
    if (handle == nullptr) throw SystemError("cannot list " + path);
  }
  ~Directory() { ::closedir(handle); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  DIR* handle;
};

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

std::vector<std::string> EntryNames(const std::string& path) {
  Directory directory(path);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory.handle))
    if (!IsDotEntry(entry->d_name)) names.emplace_back(entry->d_name);
  return names;
}

// The card of the given number: a UID of its own, which names its file.
std::string CardUid(long number) {
  // The full decimal number in the last group keeps UIDs distinct when the hex group wraps at
  // 65536: card 70000 gets 1170 there and 000000070000 at the end.
  char uid[64];
  std::snprintf(uid, sizeof uid, "5d0c%04lx-61a8-4f1e-9a57-%012ld", number % 0x10000, number);
  return uid;
}

std::string CardText(long number, const std::string& uid) {
  char text[512];
  const int length = std::snprintf(text, sizeof text,
                                    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:%s\r\nFN:Card Holder %07ld\r\n"
                                    "N:Holder %07ld;Card;;;\r\nEMAIL;TYPE=home:holder.%07ld@mail.example.org\r\n"
                                    "TEL;TYPE=cell:+49 30 %07ld\r\nEND:VCARD\r\n",
                                    uid.c_str(), number, number, number, number);
  return std::string(text, static_cast<std::size_t>(length));
}

void WriteFile(const std::string& path, std::string_view bytes, const timespec& modified) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw SystemError("cannot create " + path);
  // A short write counts as a failure, not as something to continue.
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const timespec times[2] = {modified, modified};
  // The times are set after the write, which would otherwise move the modification time to now.
  const bool dated = ::futimens(fd, times) == 0;
  if (::close(fd) != 0 || !written || !dated) throw SystemError("cannot write " + path);
}

}  // namespace

void WriteVdir(const std::string& directory, long cards) {
  // An existing directory is accepted, and files in it under other names stay.
  if (::mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) throw SystemError("cannot make " + directory);
  timespec modified{};
  ::clock_gettime(CLOCK_REALTIME, &modified);
  // The clock is read once, so all cards share one modification time.
  modified.tv_sec -= kSecondsInADay;
  for (long i = 0; i < cards; ++i) {
    const std::string uid = CardUid(i);
    WriteFile(directory + "/" + uid + ".vcf", CardText(i, uid), modified);
  }
}

long ListAndStat(const std::string& path) {
  Directory directory(path);
  // This descriptor belongs to the directory stream and is closed with it, so it must not be
  // closed separately. Stat calls relative to it need no full path.
  const int fd = ::dirfd(directory.handle);
  long stated = 0;
  while (const dirent* entry = ::readdir(directory.handle)) {
    if (IsDotEntry(entry->d_name)) continue;
    struct stat status{};
    if (::fstatat(fd, entry->d_name, &status, 0) != 0) throw SystemError("cannot stat " + path + "/" + entry->d_name);
    ++stated;
  }
  return stated;
}

long long ReadEveryFile(const std::string& directory) {
  long long bytes = 0;
  for (const std::string& name : EntryNames(directory)) bytes += ReadOnce(directory + "/" + name);
  return bytes;
}

long CountCardFiles(const std::string& directory) {
  long cards = 0;
  for (const std::string& name : EntryNames(directory))
    if (name.size() > 4 && name.ends_with(".vcf")) ++cards;
  return cards;
}

}  // namespace orbilex::bench
