/*
 * Copies a data file record by record into the scratch file, syncing its contents first and the
 * names last.
 */
#include "records/scratch_copy.h"

#include "records/address_file.h"
#include "records/owner_marker.h"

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
