#pragma once
// Files of the current directory, named without a directory part and found
// without regard to letter case. Each operation gives back what failed, if
// anything (the code, the file's name, the system's error number), and never
// stops the program itself.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/failure.h"

namespace orbilex {

// The spelling under which the name is present in the current directory:
// the exact spelling if it exists, otherwise the first entry that equals the
// name ignoring ASCII case; nothing when there is none. When the directory
// cannot be listed, the spellings as given, in upper and in lower case are
// tried.
std::optional<std::string> FindDirectoryEntry(std::string_view name);

// Every spelling under which the name is present, the one FindDirectoryEntry
// gives first, then the others in the directory's order. A directory that
// cannot be listed gives its failure: what is not listed cannot be
// told absent.
Failure FindEverySpelling(std::string_view name, std::vector<std::string>& spellings);
// The same for several names from one listing: spellings[i] for names[i].
Failure FindEverySpelling(std::span<const std::string_view> names, std::span<std::vector<std::string>> spellings);

// While one lives, the current directory is listed at most once: every
// lookup of a name reads that listing, which the program's own creations,
// removals and renames through these functions keep up to date. For file
// work under the address books' lock, while no other copy changes a name.
class ListingReuse {
 public:
  ListingReuse();
  ~ListingReuse();
  ListingReuse(const ListingReuse&) = delete;
  ListingReuse& operator=(const ListingReuse&) = delete;
};

// True when a regular file of that name (ignoring case) is in the current
// directory; a link counts as what it leads to, one that leads nowhere as
// absent. Opens nothing. A listed name that cannot be looked at counts as
// present, so that the open which follows reports the failure.
bool FileExists(std::string_view name);

// Removes the file found under the name.
Failure DeleteFile(std::string_view name);

// Gives the file found under the name the new name, spelled as given; the
// caller makes sure that no entry bears the new name.
Failure RenameFile(std::string_view name, std::string_view newName);

// The path of the file an entry stands for: the entry itself, or, where it
// is a symbolic link, the file the chain of links ends at (a path relative
// to the current directory, or absolute).
std::string LinkedPath(std::string_view spelling);
// The directory part of a path, with its slash; empty for a plain name.
std::string DirectoryOf(std::string_view path);
// Puts the file at from in the place of the one at to, whatever is there,
// in one step: a reader that has the old file open reads it to its end.
Failure ReplaceFile(const std::string& from, const std::string& to);

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  // Closes a file still open, as the end of the program does.
  ~DosFile();

  // Opens the existing file for reading and writing.
  Failure OpenExisting(std::string_view name);
  // Creates a new file of the program's own at the path (a plain name, or a
  // name beside the file a data file's link leads to), with the permissions
  // given, in place of whatever bore that name: never through a link.
  Failure CreateAt(const std::string& path, mode_t mode);
  // Creates the file, or truncates the existing entry of any spelling, and
  // opens it for reading and writing. A file already open is closed first.
  // Only a plain file is truncated (a link to one is followed); a name that
  // is a directory, a device, a pipe or a link that leads nowhere is refused
  // as access denied.
  Failure Create(std::string_view name);
  // Reads up to size bytes; got is what arrived (0 at the end).
  Failure Read(void* buffer, std::size_t size, std::size_t& got);
  // Writes all the bytes; a short write is a full disk.
  Failure Write(const void* buffer, std::size_t size);
  Failure Length(off_t& length);
  // Moves the position for the next read or write to the offset.
  Failure Seek(off_t offset);
  // Makes what was written reach the disk.
  Failure Sync();
  Failure Close();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  const std::string& Name() const { return name_; }
  // What a call on a file that is not open gives back.
  Failure NotOpen() const;

 private:
  int fd_ = -1;
  std::string name_;
};

// Makes the entries of the directory (by default the current one: a created
// or removed name) reach the disk; directory is empty or ends in a slash.
Failure SyncDirectory(std::string_view directory = "");

// Whether names may be created, removed and renamed in the current
// directory: no failure when they may, else the failure an attempt would
// meet (access denied, or write-protected for a read-only file system).
Failure DirectoryWritable();

}  // namespace orbilex
