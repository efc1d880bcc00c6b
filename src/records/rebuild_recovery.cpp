#include "records/rebuild_recovery.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "records/address_book_lock.h"
#include "records/address_file.h"
#include "records/import_journal.h"
#include "records/owner_marker.h"
#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "records/scratch_copy.h"
#include "records/sync_state.h"
#include "support/dos_file.h"
#include "support/file_system.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr int kKeptNames = 100;
constexpr std::size_t kCopyBlock = 64 * 1024;

// What a rebuild may have left: every scratch file and every marker, each
// spelling of the name that is a plain file (or a link to one); one that
// cannot be looked at counts, as FileExists counts it; and an import's
// journal; and a data file's new file that a stop left unfinished, under
// the one spelling the program gives it. One listing finds them all, as
// every operation looks before it begins.
struct LeftOvers {
  std::vector<std::string> scratchFiles, markerFiles;
  // An import's journal and its draft (records/import_journal).
  std::vector<std::string> journalFiles;
  std::vector<std::string> newFiles;
  // The draft of the sync's state (records/sync_state), which a stop left
  // before it was renamed into place.
  std::vector<std::string> syncDrafts;
  bool Empty() const {
    return scratchFiles.empty() && markerFiles.empty() && journalFiles.empty() && newFiles.empty() &&
           syncDrafts.empty();
  }
};

Failure FindLeftOvers(LeftOvers& left) {
  constexpr std::array<std::string_view, 6> kNames = {ScratchFile,        OwnerMarkerFile, ImportJournalFile,
                                                      ImportJournalDraft, RebuildFile,     SyncStateDraft};
  std::array<std::vector<std::string>, 6> spellings;
  Failure listed = FindEverySpelling(kNames, spellings);
  // The journal and its draft are found into one list.
  const std::array<std::vector<std::string>*, 6> lists = {&left.scratchFiles, &left.markerFiles, &left.journalFiles,
                                                          &left.journalFiles, &left.newFiles,    &left.syncDrafts};
  for (std::vector<std::string>* files : lists) files->clear();
  std::erase_if(spellings[4], [](const std::string& spelling) { return spelling != RebuildFile; });
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    std::vector<std::string>& files = *lists[i];
    for (const std::string& spelling : spellings[i]) {
      struct stat status;
      if (Files().Stat(spelling.c_str(), &status) == 0 ? S_ISREG(status.st_mode)
                                                       : (errno != ENOENT && errno != ENOTDIR))
        files.push_back(spelling);
    }
  }
  return listed;
}

// Renames the scratch file of that spelling to the first free "ORBLEX.Knn"
// (free ignoring letter case) and returns that name. With all of them
// taken it is left where it is and the program stops: nothing may
// overwrite it.
std::string KeepScratchFile(const std::string& spelling) {
  for (int number = 0; number < kKeptNames; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "ORBLEX.K%02d", number);
    if (FindDirectoryEntry(name)) continue;
    IoCheck(RenameFile(spelling, name));
    MakeNamesDurable();
    return name;
  }
  RaiseFailure(Failure{kAccessDenied, spelling});
}

off_t LengthOf(std::string_view name) {
  DosFile file;
  IoCheck(file.OpenExisting(name));
  off_t length = 0;
  IoCheck(file.Length(length));
  IoCheck(file.Close());
  return length;
}

// A scratch file the data file can be rebuilt from: whole records, at
// least one.
bool HoldsWholeRecords(std::string_view name) {
  const off_t length = LengthOf(name);
  return length > 0 && length % kRecordSize == 0;
}

// Appends every byte of the named file (whole records) to the target.
Failure AppendFile(std::string_view name, DosFile& target) {
  DosFile source;
  Failure failure = source.OpenExisting(name);
  const auto block = std::make_unique<std::uint8_t[]>(kCopyBlock);
  for (std::size_t got = kCopyBlock; !failure && got == kCopyBlock;) {
    failure = source.Read(block.get(), kCopyBlock, got);
    if (!failure && got > 0) failure = target.Write(block.get(), got);
  }
  if (source.IsOpen()) {
    Failure closed = source.Close();
    if (!failure) failure = std::move(closed);
  }
  return failure;
}

// The data file anew: the new entry first where it is given, then every
// entry of the scratch file where one is; on disk, its name included,
// before it returns. The failure of the first step that failed: the caller
// decides whether the program stops.
Failure RebuildDataFile(std::string_view dataFile, const std::optional<AddressRecord>& newEntry,
                        const std::optional<std::string>& scratch) {
  DosFile data;
  Failure failure = data.Create(dataFile);
  if (!failure && newEntry) failure = data.Write(newEntry->Stored().data(), kRecordSize);
  if (!failure && scratch) failure = AppendFile(*scratch, data);
  if (!failure) failure = data.Sync();
  if (data.IsOpen()) {
    Failure closed = data.Close();
    if (!failure) failure = std::move(closed);
  }
  if (!failure) failure = SyncDirectory();
  return failure;
}

// A data file left with no byte by the stopped rebuild goes, as the
// rebuild's last step would have removed it.
void RemoveIfLeftEmpty(std::string_view dataFile) {
  if (FileExists(dataFile) && LengthOf(dataFile) == 0) {
    EraseFile(dataFile);
    MakeNamesDurable();
  }
}

void RemoveFile(const std::string& spelling) {
  IoCheck(DeleteFile(spelling));
  MakeNamesDurable();
}

// An Add that puts its entry in front of the data file as it stands: over
// when the data file holds one record more than it did, beginning with the
// entry; else done now, or, without room for it, given up, the data file
// as it was.
void FinishAddInFront(const OwnerMarker& marker, std::string_view dataFile, RecoveryResult& result) {
  off_t length = 0;
  AddressRecord first;
  if (FileExists(dataFile)) {
    DosFile file;
    IoCheck(file.OpenExisting(dataFile));
    IoCheck(file.Length(length));
    std::size_t got = 0;
    IoCheck(file.Read(first.Stored().data(), kRecordSize, got));
    IoCheck(file.Close());
  }
  const off_t before = static_cast<off_t>(*marker.recordsBefore) * kRecordSize;
  if (length == before + kRecordSize && first.Stored() == marker.newEntry->Stored()) return;
  if (length != before) return;  // no state an Add leaves: nothing is touched
  result.outcome = PutInFrontIfRoom(dataFile, *marker.newEntry) ? RecoveryResult::Outcome::Restored
                                                                 : RecoveryResult::Outcome::RolledBack;
}

// Puts back what the rebuild the marker tells of left: ownScratch is the
// spelling of its scratch file, when one is there. Other scratch files
// have been kept aside already.
void Recover(const OwnerMarker& marker, const std::optional<std::string>& ownScratch, std::string_view dataFile,
             RecoveryResult& result) {
  if (marker.recordsBefore) return FinishAddInFront(marker, dataFile, result);
  switch (marker.phase) {
    case RebuildPhase::CopyingOut:
      // The data file was never touched; the copy is incomplete.
      if (ownScratch) RemoveFile(*ownScratch);
      return;
    case RebuildPhase::Filtered:
      // The kept entries are on disk; the deletion stands.
      if (ownScratch) RemoveFile(*ownScratch);
      RemoveIfLeftEmpty(dataFile);
      return;
    case RebuildPhase::Rebuilding:
    case RebuildPhase::AddingEntry:
      break;
  }
  if (marker.scratchUsed && !ownScratch) {
    // The scratch file goes only once the rebuilt data file is on disk: the
    // rebuild was over.
    RemoveIfLeftEmpty(dataFile);
    return;
  }
  if (ownScratch && !HoldsWholeRecords(*ownScratch)) {
    result.keptAs.push_back(KeepScratchFile(*ownScratch));
    RemoveIfLeftEmpty(dataFile);
    return;
  }
  // An Add to an empty category that was stopped before its entry was known
  // has nothing to put back; the file it may have begun is removed, and
  // nothing is created where it could not create one.
  if (marker.newEntry || ownScratch) {
    Failure finished = RebuildDataFile(dataFile, marker.newEntry, ownScratch);
    if (finished.code == kDiskFull && marker.newEntry) {
      // No room for the new entry: the old entries, which took no more room
      // than they take now, go back as they were.
      IoCheck(RebuildDataFile(dataFile, std::nullopt, ownScratch));
      result.outcome = RecoveryResult::Outcome::RolledBack;
    } else {
      IoCheck(std::move(finished));
      result.outcome = RecoveryResult::Outcome::Restored;
    }
  }
  if (ownScratch) RemoveFile(*ownScratch);
  RemoveIfLeftEmpty(dataFile);
}

}  // namespace

bool RebuildLeftOver() {
  // A directory that cannot be listed may hold anything: the recovery then
  // finds out for certain, or stops.
  LeftOvers left;
  return static_cast<bool>(FindLeftOvers(left)) || !left.Empty();
}

namespace {

// The recovery of the rebuild an owner marker speaks of, and of every
// scratch file and marker besides.
RecoveryResult RecoverMarkedRebuild(const LeftOvers& left) {
  const std::vector<std::string>& scratchFiles = left.scratchFiles;
  const std::vector<std::string>& markerFiles = left.markerFiles;
  if (scratchFiles.empty() && markerFiles.empty()) return {};

  RecoveryResult result;

  // The marker the rebuild wrote is the spelling it finds first, and so is
  // the scratch file it used: the exact spelling, which it creates when no
  // spelling is there, or else the one spelling there is.
  const std::optional<OwnerMarker> marker = markerFiles.empty() ? std::nullopt : ReadOwnerMarker(markerFiles.front());
  std::optional<std::string> ownScratch;
  if (marker && marker->scratchUsed && !scratchFiles.empty() &&
      (scratchFiles.front() == ScratchFile || scratchFiles.size() == 1))
    ownScratch = scratchFiles.front();
  if (!marker) {
    // Whoever's rebuild it was, a data file it left without a byte holds
    // nothing and would stop every later operation of its category. It goes
    // first: once the scratch files are kept aside, nothing may be left to
    // tell a later recovery that there is anything to do.
    for (std::string_view dataFile : kDataFiles) RemoveIfLeftEmpty(dataFile);
  }
  // Every spelling but the rebuild's own is kept aside before anything
  // else uses the name.
  for (const std::string& spelling : scratchFiles)
    if (spelling != ownScratch) result.keptAs.push_back(KeepScratchFile(spelling));
  if (marker) Recover(*marker, ownScratch, kDataFiles[IndexOf(marker->category)], result);
  // The marker of the rebuild goes last; others of its name (spelled
  // otherwise, and no rebuild's) before it.
  for (auto spelling = markerFiles.rbegin(); spelling != markerFiles.rend(); ++spelling) RemoveFile(*spelling);
  return result;
}

}  // namespace

RecoveryResult RecoverInterruptedRebuild() {
  // Nothing is judged on half of what is there: a directory that cannot be
  // listed stops the program.
  LeftOvers left;
  IoCheck(FindLeftOvers(left));
  if (left.Empty()) return {};
  // Nothing can be put back where no name may be created, removed or
  // renamed; any other failure of the question stops the program.
  Failure unwritable = DirectoryWritable();
  if (unwritable.code == kAccessDenied || unwritable.code == kWriteProtected) {
    RecoveryResult result;
    result.outcome = RecoveryResult::Outcome::LeftAsIs;
    for (const auto* files : {&left.scratchFiles, &left.markerFiles, &left.journalFiles, &left.newFiles,
                              &left.syncDrafts})
      result.leftAsIs.insert(result.leftAsIs.end(), files->begin(), files->end());
    result.cannotWrite = std::move(unwritable);
    return result;
  }
  IoCheck(std::move(unwritable));
  // A change stopped before its new file took the data file's place left the
  // data file whole: the unfinished new file is all there is to undo.
  for (const std::string& spelling : left.newFiles) RemoveFile(spelling);
  // So did a sync stopped before its new state took the old one's place:
  // the old state still speaks for the last sync that was finished.
  for (const std::string& spelling : left.syncDrafts) RemoveFile(spelling);
  RecoveryResult result = RecoverMarkedRebuild(left);
  // Then an import stopped between its categories, whose rebuild of the one
  // under way is now undone, is carried through from its journal.
  if (!left.journalFiles.empty() && FinishStoppedImport() &&
      result.outcome == RecoveryResult::Outcome::Nothing)
    result.outcome = RecoveryResult::Outcome::Restored;
  return result;
}

RecoveryResult RecoverAtStartUp() {
  AddressBookLock lock;
  if (!lock.TryHold(LockMode::Exclusive)) return {};
  return RecoverInterruptedRebuild();
}

}  // namespace orbilex
