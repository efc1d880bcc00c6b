#include "records/rebuild_recovery.h"

#include <cstdio>
#include <optional>
#include <string>

#include "records/address_book_lock.h"
#include "records/address_file.h"
#include "records/import_journal.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr int kKeptNames = 100;

// Renames the scratch file to the first free "ORBLEX.Knn" (free ignoring
// letter case) and returns that name. With all of them taken it is left
// where it is and the program stops: nothing may overwrite it.
std::string KeepScratchFile() {
  for (int number = 0; number < kKeptNames; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "ORBLEX.K%02d", number);
    if (FindDirectoryEntry(name)) continue;
    IoCheck(RenameFile(ScratchFile, name));
    MakeNamesDurable();
    return name;
  }
  ErrorStop(kAccessDenied);
}

// A scratch file the data file can be rebuilt from: whole records, at
// least one.
off_t LengthOf(std::string_view name) {
  DosFile file;
  IoCheck(file.OpenExisting(name));
  off_t length = 0;
  IoCheck(file.Length(length));
  IoCheck(file.Close());
  return length;
}

bool HoldsWholeRecords(std::string_view name) {
  const off_t length = LengthOf(name);
  return length > 0 && length % kRecordSize == 0;
}

// The data file anew: the new entry first where it is known, then every
// entry of the scratch file where one is used; on disk before it returns.
void RebuildDataFile(std::string_view dataFile, const std::optional<AddressRecord>& newEntry, bool fromScratch) {
  RecordFile data;
  data.Create(dataFile);
  if (newEntry) data.WriteRecord(*newEntry);
  if (fromScratch) {
    RecordFile scratch;
    scratch.OpenExisting(ScratchFile);
    CopyRecords(scratch, data);
    scratch.Close();
  }
  data.Sync();
  data.Close();
  MakeNamesDurable();
}

// A data file left with no byte by the stopped rebuild goes, as the
// rebuild's last step would have removed it.
void RemoveIfLeftEmpty(std::string_view dataFile) {
  if (FileExists(dataFile) && LengthOf(dataFile) == 0) {
    EraseFile(dataFile);
    MakeNamesDurable();
  }
}

void RemoveScratchFile() {
  EraseFile(ScratchFile);
  MakeNamesDurable();
}

}  // namespace

static RecoveryResult RecoverMarkedRebuild(const DataFileNames& dataFiles) {
  const bool scratchLeft = FileExists(ScratchFile);
  const bool markerLeft = FileExists(OwnerMarkerFile);
  if (!scratchLeft && !markerLeft) return {};
  const std::optional<OwnerMarker> marker = markerLeft ? ReadOwnerMarker() : std::nullopt;

  std::string keptAs;
  bool restored = false;
  if (!marker) {
    if (scratchLeft) keptAs = KeepScratchFile();
  } else {
    const std::string_view dataFile = dataFiles[IndexOf(marker->category)];
    switch (marker->phase) {
      case RebuildPhase::CopyingOut:
        // The data file was never touched; the copy is incomplete.
        if (scratchLeft) RemoveScratchFile();
        break;
      case RebuildPhase::Rebuilding:
      case RebuildPhase::AddingEntry:
        if (!marker->scratchUsed) {
          // An Add to an empty category uses no scratch file, so one found
          // now is no copy of this category.
          if (scratchLeft) keptAs = KeepScratchFile();
        } else if (!scratchLeft) {
          // The scratch file goes only once the rebuilt data file is on
          // disk: the rebuild was over.
          RemoveIfLeftEmpty(dataFile);
          break;
        } else if (!HoldsWholeRecords(ScratchFile)) {
          keptAs = KeepScratchFile();
          RemoveIfLeftEmpty(dataFile);
          break;
        }
        // An Add to an empty category that was stopped before its entry was
        // known has nothing to put back; the file it may have begun is
        // removed, and nothing is created where it could not create one.
        restored = marker->newEntry || marker->scratchUsed;
        if (restored) RebuildDataFile(dataFile, marker->newEntry, marker->scratchUsed);
        if (marker->scratchUsed) RemoveScratchFile();
        RemoveIfLeftEmpty(dataFile);
        break;
      case RebuildPhase::Filtered:
        // The kept entries are on disk; the deletion stands.
        if (scratchLeft) RemoveScratchFile();
        RemoveIfLeftEmpty(dataFile);
        break;
    }
  }
  if (markerLeft) {
    EraseFile(OwnerMarkerFile);
    MakeNamesDurable();
  }

  if (!keptAs.empty()) return {RecoveryResult::Outcome::Kept, keptAs};
  if (restored) return {RecoveryResult::Outcome::Restored, {}};
  return {};
}

RecoveryResult RecoverInterruptedRebuild(const DataFileNames& dataFiles) {
  RecoveryResult result = RecoverMarkedRebuild(dataFiles);
  // Then an import stopped between its categories, whose rebuild of the one
  // under way is now undone, is carried through from its journal.
  if (FinishStoppedImport(dataFiles) && result.outcome == RecoveryResult::Outcome::Nothing)
    result.outcome = RecoveryResult::Outcome::Restored;
  return result;
}

bool StoppedRebuildLeft() {
  return FileExists(ScratchFile) || FileExists(OwnerMarkerFile) || FileExists(ImportJournalFile) ||
         FileExists(ImportJournalDraft);
}

RecoveryResult RecoverAtStartUp(const DataFileNames& dataFiles) {
  AddressBookLock lock;
  if (!lock.TryHold(LockMode::Exclusive)) return {};
  return RecoverInterruptedRebuild(dataFiles);
}

}  // namespace orbilex
