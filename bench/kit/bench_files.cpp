/*
 * Enters and clears away the directory a benchmark works in, and writes, cuts, reads and measures
 * files there. EnterWorkDirectory comes first and fills two variables: the caller's directory,
 * which LeaveWorkDirectory returns to, and the work directory's whole name. Relative file names
 * resolve against the current directory, so they mean the work directory only between entering and
 * leaving. A data file that cannot be created or written throws, while clearing passes over what
 * it cannot remove.
 */
#include "kit/bench_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "records/address_file.h"

namespace orbilex::bench {
namespace {

std::string previous;
std::string entered;  // the work directory, named whole

void WriteAll(int fd, const char* bytes, std::size_t size) {
  // write may take fewer bytes than asked, so each turn goes on from where the last one stopped.
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("writing a data file: ") + std::strerror(errno));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

bool EnterWorkDirectory(const std::string& path, std::string& error) {
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) {
    error = "the current directory cannot be named";
    return false;
  }
  previous = here;
  // Makes each parent in turn: /var/tmp/x gives /var, /var/tmp and, once no slash is left, the
  // whole path. The search starts at 1 because a leading slash would otherwise yield an empty
  // name, which mkdir refuses.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  if (::chdir(path.c_str()) != 0) {
    error = "cannot enter " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::getcwd(here, sizeof here) == nullptr) {
    error = "the work directory cannot be named";
    return false;
  }
  // getcwd names the directory from the root even when path was relative, so the name still holds
  // for a child that changes directory.
  entered = here;
  return true;
}

const std::string& WorkDirectoryPath() { return entered; }

void RemoveWorkDirectory(const std::string& path, std::initializer_list<std::string> folders) {
  for (const std::string& folder : folders) {
    ClearDirectory(folder);
    ::rmdir(folder.c_str());
  }
  ClearWorkDirectory();
  // The folders and files are named from inside the work directory, so they go before this; a
  // relative path is named from the caller's directory, so its rmdir comes after.
  LeaveWorkDirectory();
  ::rmdir(path.c_str());
}

void LeaveWorkDirectory() {
  if (!previous.empty() && ::chdir(previous.c_str()) != 0) std::perror("leaving the work directory");
}

void WriteDataFile(std::string_view name, long entries, int valueLength) {
  int fd = ::open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + std::string(name) + ": " + std::strerror(errno));
  constexpr long kPerBlock = 460;  // 65,320 bytes
  std::vector<char> block;
  block.reserve(kPerBlock * kRecordSize);
  char address[48];
  char description[64];
  // Words in an order of their own for every entry, as descriptions are.
  static constexpr std::string_view kWords[] = {
      "archive", "of",    "the",   "best",  "recipes", "for",   "home",   "cooking", "and",  "travel",
      "notes",   "from",  "our",   "small", "team",    "news",  "about",  "open",    "source", "software",
      "music",   "weekly", "photos", "maps", "guide",  "to",    "city",   "parks",   "blog", "reviews"};
  auto lengthen = [valueLength](std::string text, long entry, char separator) {
    // Seeding from the entry number gives the same text on every run. Entry 0 starts at 1 and
    // steps to 1015568748; shifted right by 16 that is 15496, and modulo the 30 words it is 16,
    // "about". The high bits choose because the low bits of such a generator repeat after short
    // cycles.
    std::uint32_t state = static_cast<std::uint32_t>(entry) * 2654435761u + 1u;
    while (static_cast<int>(text.size()) < valueLength) {
      state = state * 1664525u + 1013904223u;
      text += kWords[(state >> 16) % std::size(kWords)];
      text += separator;
    }
    // The last word may be cut in the middle. A length under 15 would also cut the entry's number
    // in the address, and addresses would repeat.
    return text.substr(0, static_cast<std::size_t>(valueLength));
  };
  for (long i = 0; i < entries; ++i) {
    std::snprintf(address, sizeof address, "www.site%07ld.example.org", i);
    std::snprintf(description, sizeof description, "Benchmark entry %07ld, a typical description", i);
    std::string addressText = address, descriptionText = description;
    if (valueLength > 0) {
      addressText = lengthen(addressText + "/", i, '/');
      descriptionText = lengthen(descriptionText + " ", i, ' ');
    }
    AddressRecord record = AddressRecord::Make(addressText, descriptionText);
    block.insert(block.end(), record.Stored().begin(), record.Stored().end());
    // A full block or the last entry triggers the write: 1,000 entries go out as 460, 460 and 80
    // records. With no entries the file is still made, empty.
    if (static_cast<long>(block.size()) == kPerBlock * kRecordSize || i + 1 == entries) {
      WriteAll(fd, block.data(), block.size());
      block.clear();
    }
  }
  ::close(fd);
}

void AppendRecord(std::string_view name, const AddressRecord& record) {
  // Without O_CREAT the file must already exist; O_APPEND puts the record at its end.
  int fd = ::open(std::string(name).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + std::string(name) + ": " + std::strerror(errno));
  WriteAll(fd, reinterpret_cast<const char*>(record.Stored().data()), record.Stored().size());
  ::close(fd);
}

void DropLastRecord(std::string_view name) {
  struct stat status;
  const std::string path(name);
  if (::stat(path.c_str(), &status) != 0 || status.st_size < kRecordSize ||
      ::truncate(path.c_str(), status.st_size - kRecordSize) != 0)
    throw std::runtime_error("cannot cut the last record off " + path + ": " + std::strerror(errno));
}

std::string FileBytes(std::string_view name) {
  std::string bytes;
  int fd = ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char block[65536];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

long long FileSize(std::string_view name) {
  struct stat status;
  return ::stat(std::string(name).c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void ClearDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(directory))
    if (entry->d_type != DT_DIR) names.emplace_back(entry->d_name);
  ::closedir(directory);
  // Removal waits until the listing is closed, so the directory does not change while readdir
  // walks it.
  for (const std::string& name : names) ::unlink((path + "/" + name).c_str());
}

void ClearWorkDirectory() { ClearDirectory("."); }

std::string ExecutableDirectory() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink adds no terminating zero, so the length comes from its result.
  std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

}  // namespace orbilex::bench
