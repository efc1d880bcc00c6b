/*
 * Turns entries into files of fixed-size records and back, and records the file steps of an
 * operation while it runs. Entries pass through AddressRecord to bytes and on to a file;
 * ReadEntries goes the same way in reverse. RecordingFileSystem installs itself on construction
 * and withdraws on destruction. Its overrides first note the indicator's state, then hand the call
 * to the base class, and names_ ties a descriptor to its path so that Write and Close can tell
 * which file they serve.
 */
#include "testkit/data_file_fixture.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "records/address_file.h"
#include "console/field_input.h"
#include "console/text_screen.h"
#include "support/failure.h"
#include "testkit/screen_text.h"

namespace orbilex::testkit {

OperationSession::OperationSession() {
  InitTextScreen(keys);
  ResetLineInput();  // as the start-up does: each test begins with no previous line
}

std::string RecordBytes(const std::vector<Entry>& entries) {
  std::string bytes;
  for (const auto& [address, description] : entries) {
    AddressRecord record = AddressRecord::Make(address, description);
    bytes.append(reinterpret_cast<const char*>(record.Stored().data()), record.Stored().size());
  }
  return bytes;
}

void WriteDataFile(std::string_view name, const std::vector<Entry>& entries) {
  WriteFileBytes(name, RecordBytes(entries));
}

std::vector<Entry> ReadEntries(std::string_view name) {
  std::string bytes = ReadFileBytes(name);
  std::vector<Entry> entries;
  // Bytes after the last whole record are ignored: with 142-byte records, a file of 300 bytes
  // gives two entries and leaves 16 bytes unread.
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    AddressRecord record;
    std::copy_n(bytes.begin() + static_cast<long>(at), kRecordSize, record.Stored().begin());
    entries.emplace_back(std::string(record.Address()), std::string(record.Description()));
  }
  return entries;
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  if (DIR* directory = ::opendir(".")) {
    while (dirent* entry = ::readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(directory);
  }
  // readdir promises no order, so sorting lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

bool WorkingIndicatorShown() {
  const ScreenImage& cells = Display().cells;
  for (int column = 69; column <= 78; ++column)
    if (cells.AttributeAt(column, 25) != 14) return false;
  return RowText(cells, 25, 69, 78) == "Working...";
}

RecordingFileSystem::RecordingFileSystem() { SetFileSystem(this); }
RecordingFileSystem::~RecordingFileSystem() { SetFileSystem(nullptr); }

void RecordingFileSystem::NoteCall() {
  if (!shownAtFirstCall_) shownAtFirstCall_ = WorkingIndicatorShown();
}

void RecordingFileSystem::Log(std::string_view step, std::string_view name) {
  steps_.push_back((WorkingIndicatorShown() ? "+" : "-") + std::string(step) + " " + std::string(name));
}

int RecordingFileSystem::Open(const char* path, int flags, mode_t mode) {
  NoteCall();
  int fd = FileSystem::Open(path, flags, mode);
  // Failed opens and directories are neither logged nor tracked, so closing a directory leaves no
  // step either and OpenFiles leaves it out.
  if (fd >= 0 && (flags & O_DIRECTORY) == 0) {
    Log((flags & O_TRUNC) != 0 ? "create" : "open", path);
    names_.emplace_back(fd, path);
  }
  return fd;
}

ssize_t RecordingFileSystem::Write(int fd, const void* buffer, size_t size) {
  NoteCall();
  for (const auto& [open, name] : names_)
    if (open == fd && name == failingFile_) {
      // The bytes never reach the disk. The name must equal the path given to Open, character for
      // character.
      errno = failingError_;
      return -1;
    }
  return FileSystem::Write(fd, buffer, size);
}

int RecordingFileSystem::Close(int fd) {
  NoteCall();
  auto it = std::find_if(names_.begin(), names_.end(), [fd](const auto& open) { return open.first == fd; });
  if (it != names_.end()) {
    Log("close", it->second);
    // Forgotten before the real close, because the system may give the same number to the next
    // open.
    names_.erase(it);
  }
  return FileSystem::Close(fd);
}

int RecordingFileSystem::Unlink(const char* path) {
  NoteCall();
  // Logged before the attempt, so a delete that fails is in the steps too.
  Log("delete", path);
  return FileSystem::Unlink(path);
}

int RecordingFileSystem::Stat(const char* path, struct stat* status) {
  NoteCall();
  return FileSystem::Stat(path, status);
}

bool RecordingFileSystem::ListDirectory(std::vector<std::string>& names) {
  NoteCall();
  return FileSystem::ListDirectory(names);
}

}  // namespace orbilex::testkit
