/*
 * Copies the records, syncs them while the scratch file is still open, and makes the names durable
 * once both files are closed.
 */
#include "addressbook/scratch_copy.h"

#include "addressbook/address_file.h"
#include "addressbook/category_table.h"
#include "addressbook/owner_marker.h"

namespace orbilex {

void CopyToScratch(std::string_view dataFile) {
  RecordFile data;
  RecordFile scratch;
  data.OpenExisting(dataFile);
  scratch.Create(ScratchFile);
  CopyRecords(data, scratch);
  scratch.Sync();
  data.Close();
  scratch.Close();
  MakeNamesDurable();
}

}  // namespace orbilex
