#pragma once
// A data file is changed by writing it anew beside itself and putting the
// new file in its place with a rename. A stop at any point leaves the old
// file whole (and, at worst, the new one unfinished beside it, which the
// recovery removes); a reader that has the old file open reads it to its
// end. Two syncs make a change durable: the new file's, then its
// directory's.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "records/address_file.h"
#include "records/category.h"
#include "records/owner_marker.h"

namespace orbilex {

// The new file while it is written; in the current directory, or beside the
// file that a data file's link leads to.
inline constexpr std::string_view RebuildFile = "ORBLEX.NEW";

// A name that is no plain file (a directory, a device, a link that leads
// nowhere) cannot become a data file: the program stops with access denied
// before anything is written through it.
void RefuseNoPlainFile(std::string_view dataFile);

// Whether a category's data file can be changed, tested before the change
// is asked of the user so that the program stops where it always stopped:
// a name that is no plain file, a data file that cannot be opened for
// writing or that holds no whole number of records (none at all among
// them) stop the program. True when the category has entries.
bool CheckDataFile(std::string_view dataFile);

class DataFileRebuild {
 public:
  // Begins the new file of the category's data file, present or not. The
  // caller holds the lock exclusively.
  explicit DataFileRebuild(std::string_view dataFile);

  void Write(RecordView record);
  void Write(const AddressRecord& record) { Write(record.View()); }
  long Written() const { return written_; }

  // Puts the new file in the data file's place, or, with no record written,
  // removes the data file, and then the marker of the change where there is
  // one; on disk, names included, before it returns.
  void Commit(AddMarker* marker = nullptr);
  // Leaves the data file as it is and removes the new file.
  void Abandon();

 private:
  std::string dataFile_;  // as the directory spells it, or as named when absent
  bool present_ = false;
  std::string target_;    // what the new file replaces: the data file, or where its link leads
  std::string newFile_;
  RecordFile file_;
  long written_ = 0;
};

// The changes the operations make, each one rebuild of the category as it
// stands when the change is made; the caller holds the lock exclusively.

// An Add: the entry in front of the category's entries. From the moment the
// owner marker holds it (before the new file is begun), a stop finishes the
// Add at the next start rather than undoing it.
void AddInFront(Category category, const AddressRecord& entry);

// Takes each record in turn.
using RecordSink = std::function<void(RecordView record)>;
// Hands records to the sink, in order, from wherever they lie: none needs
// to be in memory with another.
using RecordStream = std::function<void(const RecordSink& sink)>;

// Puts the records in front of the category's entries, in order; without
// keepOld, in place of them.
void PutInFront(std::string_view dataFile, const RecordStream& records, bool keepOld = true);
void PutInFront(std::string_view dataFile, std::span<const AddressRecord> records, bool keepOld = true);

// The same for one record, as the recovery finishes an Add: false, with the
// data file as it was and no new file left, when the disk has no room.
bool PutInFrontIfRoom(std::string_view dataFile, const AddressRecord& record);

// Removes every entry whose address is the one given; how many went. With
// none, nothing is written.
long RemoveAddress(std::string_view dataFile, std::string_view address);

// Adds and removes in one rebuild, as the sync changes the book: the
// records in front, in order, then every old entry that removed does not
// name. With nothing to add and nothing removed, nothing is written; with
// nothing left, the data file goes. How many old entries went.
long ChangeEntries(std::string_view dataFile, std::span<const AddressRecord> inFront,
                   const std::function<bool(RecordView)>& removed);

}  // namespace orbilex
