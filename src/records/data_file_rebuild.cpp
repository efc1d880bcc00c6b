/*
 * Replaces a data file with a freshly written one: new entries go first, the surviving old ones
 * follow, and a rename puts the result in place. The operations at the end share one path:
 * construct a DataFileRebuild, Write records to it, then Commit. ChangeEntries can Abandon instead
 * when its copy would equal the old file. The class has no destructor to tidy up, so a failure
 * thrown midway leaves the new file on disk.
 */
#include "records/data_file_rebuild.h"

#include <sys/stat.h>

#include <cerrno>

#include "records/category_storage.h"
#include "support/dos_file.h"
#include "support/file_system.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

// Removes the new file, which may lie beside a link's file elsewhere.
Failure RemoveNewFile(const std::string& path) {
  if (DirectoryOf(path).empty()) return DeleteFile(path);
  if (Files().Unlink(path.c_str()) != 0) return SystemFailure(path, errno);
  return {};
}

}  // namespace

void RefuseNoPlainFile(std::string_view dataFile) {
  // A name with no directory entry passes, so a category without a data file is accepted.
  if (std::optional<std::string> entry = FindDirectoryEntry(dataFile); entry && !FileExists(dataFile))
    RaiseFailure(Failure{kAccessDenied, *entry});
}

bool CheckDataFile(std::string_view dataFile) {
  RefuseNoPlainFile(dataFile);
  if (!FileExists(dataFile)) return false;
  DosFile file;
  IoCheck(file.OpenExisting(dataFile));
  off_t length = 0;
  IoCheck(file.Length(length));
  IoCheck(file.Close());
  // With 142-byte records, 284 bytes pass as two entries, while 300 leave 16 over and stop the
  // program.
  if (length == 0 || length % kRecordSize != 0) RaiseFailure(Failure{kReadPastEnd, file.Name()});
  return true;
}

DataFileRebuild::DataFileRebuild(std::string_view dataFile) {
  RefuseNoPlainFile(dataFile);
  const std::optional<std::string> entry = FindDirectoryEntry(dataFile);
  present_ = entry.has_value();
  dataFile_ = entry.value_or(std::string(dataFile));
  target_ = present_ ? LinkedPath(dataFile_) : dataFile_;
  // The new file is built in the directory of the file it replaces, because a rename cannot cross
  // file systems; renaming over the link itself would turn it into a plain file.
  newFile_ = DirectoryOf(target_) + std::string(RebuildFile);
  // The new file has the old one's permissions.
  mode_t mode = 0666;
  struct stat status;
  // The mask drops the file type bits and keeps the permissions: 0100640 gives 0640.
  if (present_ && Files().Stat(dataFile_.c_str(), &status) == 0) mode = status.st_mode & 07777;
  file_.CreateAt(newFile_, mode);
}

void DataFileRebuild::Write(RecordView record) {
  file_.WriteRecord(record);
  ++written_;
}

void DataFileRebuild::Commit(AddMarker* marker) {
  const std::string directory = DirectoryOf(target_);
  if (written_ == 0) {
    file_.Close();
    // A link goes, and so does the file itself; the empty new file goes
    // where a link led, as the link's file is left without an entry.
    if (present_) IoCheck(DeleteFile(dataFile_));
    if (present_ && target_ != dataFile_) {
      IoCheck(ReplaceFile(newFile_, target_));
    } else {
      IoCheck(RemoveNewFile(newFile_));
      if (!present_) return;  // nothing was there, and nothing is
    }
  } else {
    // The contents must be on disk before the rename, or a crash could leave the data file's name
    // on incomplete data.
    file_.Sync();
    file_.Close();
    IoCheck(ReplaceFile(newFile_, target_));
  }
  // One sync makes the new file's name and the marker's removal durable.
  if (marker != nullptr) marker->Remove();
  IoCheck(SyncDirectory(directory));
  // Where a link led elsewhere, the rename took place in that directory, so the current one needs
  // a sync of its own.
  if (marker != nullptr && !directory.empty()) IoCheck(SyncDirectory());
  if (!directory.empty() && written_ == 0 && present_) IoCheck(SyncDirectory());
}

void DataFileRebuild::Abandon() {
  file_.Close();
  IoCheck(RemoveNewFile(newFile_));
}

namespace {

// Copies every record of the data file, read before the end is tested: a
// data file always holds a record.
void CopyInto(RecordFile& data, DataFileRebuild& rebuild) {
  do {
    // The view lies in the read-ahead of data, so it is handed on before the next call on data
    // ends its validity.
    rebuild.Write(data.ReadRecordInPlace());
  } while (!data.AtEnd());
}

}  // namespace

void AddInFront(Category category, const AddressRecord& entry) {
  const std::string_view dataFile = StorageOf(category).dataFile;
  RecordFile data;
  const bool present = FileExists(dataFile);
  if (present) data.OpenExisting(dataFile);
  // Opening and counting come first, so a data file that cannot be opened stops the Add before a
  // marker exists.
  AddMarker marker(category, entry, present ? data.RecordCount() : 0);
  DataFileRebuild rebuild(dataFile);
  rebuild.Write(entry);
  if (present) {
    CopyInto(data, rebuild);
    data.Close();
  }
  rebuild.Commit(&marker);
}

void PutInFront(std::string_view dataFile, const RecordStream& records, bool keepOld) {
  DataFileRebuild rebuild(dataFile);
  records([&rebuild](RecordView record) { rebuild.Write(record); });
  if (keepOld && FileExists(dataFile)) {
    RecordFile data;
    data.OpenExisting(dataFile);
    CopyInto(data, rebuild);
    data.Close();
  }
  rebuild.Commit();
}

void PutInFront(std::string_view dataFile, std::span<const AddressRecord> records, bool keepOld) {
  PutInFront(dataFile, [records](const RecordSink& sink) {
    for (const AddressRecord& record : records) sink(record.View());
  }, keepOld);
}

bool PutInFrontIfRoom(std::string_view dataFile, const AddressRecord& record) {
  try {
    PutInFront(dataFile, std::span(&record, 1));
    return true;
  } catch (const ProgramExit& exit) {
    // Only a full disk becomes false; other failures go on to the caller. Unwinding has by now
    // destroyed the rebuild and its open file, so the path is worked out again below, the same way
    // as in the constructor.
    if (!exit.failure || exit.failure->code != kDiskFull) throw;
  }
  // The unfinished new file goes; the data file was never touched.
  const std::optional<std::string> entry = FindDirectoryEntry(dataFile);
  const std::string newFile = DirectoryOf(entry ? LinkedPath(*entry) : std::string(dataFile)) + std::string(RebuildFile);
  IoCheck(RemoveNewFile(newFile));
  return false;
}

long ChangeEntries(std::string_view dataFile, std::span<const AddressRecord> inFront,
                   const std::function<bool(RecordView)>& removed) {
  const bool present = FileExists(dataFile);
  if (!present && inFront.empty()) return 0;
  DataFileRebuild rebuild(dataFile);
  for (const AddressRecord& record : inFront) rebuild.Write(record);
  long went = 0;
  if (present) {
    RecordFile data;
    data.OpenExisting(dataFile);
    do {
      const RecordView record = data.ReadRecordInPlace();
      if (removed(record)) {
        ++went;
      } else {
        rebuild.Write(record);
      }
    } while (!data.AtEnd());
    data.Close();
  }
  // The finished copy is identical to the old file here, so it is dropped. If 5 of 5 entries went
  // and none came in front, Commit sees no record written and deletes the data file.
  if (inFront.empty() && went == 0) {
    rebuild.Abandon();
  } else {
    rebuild.Commit();
  }
  return went;
}

// The comparison is exact, so "abc" does not remove "ABC"; duplicates all go, whatever their
// descriptions.
long RemoveAddress(std::string_view dataFile, std::string_view address) {
  return ChangeEntries(dataFile, {}, [address](RecordView record) { return record.Address() == address; });
}

}  // namespace orbilex
