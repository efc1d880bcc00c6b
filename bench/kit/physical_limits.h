#pragma once
// What the operations' work costs at the least: the same bytes moved with
// plain system calls in large blocks, and the same fsyncs.
#include <string>
#include <string_view>
#include <vector>

#include "support/file_system.h"

namespace orbilex::bench {

// Reads the file once from start to end in 64 KiB blocks; returns the bytes
// read.
long ReadOnce(std::string_view name);

// Writes the bytes into a new file in 64 KiB blocks, then makes it reach
// the disk when sync is set, and closes it.
void WriteInBlocks(std::string_view name, std::string_view bytes, bool sync);

// Where an operation that rebuilds a data file made an fsync: on which
// file, and whether before or after it emptied the data file.
struct SyncPoint {
  enum class Target { DataFile, ScratchFile, Directory, OtherFile } target;
  bool afterTruncation;
};

// Copies the data file into the scratch file and back in 64 KiB blocks, as
// a rebuild through the scratch file does at the least, with the fsyncs of
// the plan at the same points; the scratch file is removed at the end.
// Where the operation syncs a file of its own (its owner marker), the limit
// rewrites and syncs a small file of its own, made at the start and removed
// before the directory syncs that end the plan.
void CopyOutAndBack(std::string_view dataFile, std::string_view scratchFile, const std::vector<SyncPoint>& plan);

// Passes every call to the operating system and notes the fsyncs made, in
// order, against the data and scratch files it is told.
class SyncRecorder : public FileSystem {
 public:
  SyncRecorder(std::string dataFile, std::string scratchFile);
  const std::vector<SyncPoint>& Plan() const { return plan_; }

  int Open(const char* path, int flags, mode_t mode) override;
  int Fsync(int fd) override;
  int Close(int fd) override;

 private:
  std::string dataFile_, scratchFile_;
  std::vector<std::pair<int, std::string>> open_;
  bool truncated_ = false;
  std::vector<SyncPoint> plan_;
};

// "fsyncs: 1x scratch file (copy out), ..." for the table, the data file
// under the name given.
std::string Describe(const std::vector<SyncPoint>& plan, std::string_view dataFile);

}  // namespace orbilex::bench
