/*
 * Opens the categories' data files under a shared lock and hands them back for reading once it is
 * released. OpenAddressBooks gives HoldAddressBooks an OnStandardError, which turns waits and
 * recovery results into lines for the user. ForEachEntry then reads the opened files.
 */
#include "shell/command_books.h"

#include <string>

#include "records/category_storage.h"
#include "support/dos_file.h"

namespace orbilex {

void OnStandardError::Waiting() {
  // The flag outlives the call, so one object says this once however often it is told to wait.
  if (!saidWaiting_) Say(streams_, "waiting while another copy of Orbilex works on the address books...");
  saidWaiting_ = true;
}

bool OnStandardError::Tell(const RecoveryResult& result) {
  switch (result.outcome) {
    case RecoveryResult::Outcome::Nothing:
      break;
    case RecoveryResult::Outcome::Restored:
      Say(streams_, "entries restored after a stop");
      break;
    case RecoveryResult::Outcome::RolledBack:
      Say(streams_, "the disk was full: the entry a stopped add was adding was not added");
      break;
    case RecoveryResult::Outcome::LeftAsIs:
      for (const std::string& name : result.leftAsIs)
        Say(streams_, "the directory cannot be written: " + name + " is left as it is; nothing can be added or "
                      "deleted until it can be written");
      break;
  }
  for (const std::string& name : result.keptAs)
    Say(streams_, "entries kept in " + name + " (a scratch copy whose category could not be told)");
  // Also true when the outcome is Nothing but a scratch file was kept.
  return result.outcome != RecoveryResult::Outcome::Nothing || !result.keptAs.empty();
}

OpenBooks OpenAddressBooks(std::span<const Category> categories, const CommandStreams& streams) {
  AddressBookLock lock;
  OnStandardError callbacks(streams);
  HoldAddressBooks(lock, LockMode::Shared, callbacks);
  OpenBooks books;
  for (Category category : categories) {
    const std::string_view dataFile = StorageOf(category).dataFile;
    // A category listed twice is opened once; one without a file keeps its null pointer, which
    // ForEachEntry takes as no entries.
    if (books[IndexOf(category)] || !FileExists(dataFile)) continue;
    books[IndexOf(category)] = std::make_unique<RecordFile>();
    books[IndexOf(category)]->OpenExisting(dataFile);
  }
  return books;
}

// Reads on from where the file stands and leaves it at its end, so a second pass over the same
// books finds nothing.
void ForEachEntry(const OpenBooks& books, Category category, const std::function<void(RecordView)>& take) {
  RecordFile* data = books[IndexOf(category)].get();
  if (data == nullptr) return;
  while (!data->AtEnd()) take(data->ReadRecordInPlace());
}

}  // namespace orbilex
