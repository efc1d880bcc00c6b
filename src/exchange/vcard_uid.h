#pragma once
// The UID of the card that the vCard export writes for an E-Mail entry,
// and under which the sync names the card file it writes for one: a UUID
// (RFC 9562, version 8) made from the entry's two texts and how many
// identical entries came before it, so that it is the same at every export
// and twin entries still get one each.
//
// The UUID's first half is the FNV-1a hash of the stored address, a zero
// byte, the stored description, another zero byte and the decimal count
// of the identical entries before; its second half the same hash of the
// same bytes, seeded from the first.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/address_file.h"
#include "support/fnv1a.h"

namespace orbilex {

inline constexpr std::size_t kUuidLength = 36;

// The entry's key: the stored address, a zero byte, the stored
// description. Its Fnv1a (support/fnv1a.h) tells twins apart.
void MakeUidKey(RecordView entry, std::string& key);

// The UUID's 36 characters for the key (MakeUidKey), its hash and the
// twin's number. The key is left with the count appended.
void PutUuid(char* uuid, std::string& key, std::uint64_t keyHash, std::uint32_t twin);

// "urn:uuid:" and the UUID, lowercase.
std::string VcardUid(RecordView entry, int twin);

}  // namespace orbilex
