#pragma once
// The UID of the card that the vCard export writes for an E-Mail entry,
// and under which the sync names the card file it writes for one: a UUID
// (RFC 9562, version 8) made from the entry's two texts and how many
// identical entries came before it, so that it is the same at every export
// and twin entries still get one each.
#include <string>

#include "records/address_file.h"

namespace orbilex {

// "urn:uuid:" and the UUID, lowercase.
std::string VcardUid(RecordView entry, int twin);

}  // namespace orbilex
