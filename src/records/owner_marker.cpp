/*
 * Turns the marker of a running rebuild into bytes and back, and keeps that marker on disk while
 * an Add stores its entry. The encoders fill a zeroed array through PutFields and seal it last;
 * the decoder takes the fields from the layout that the version byte selects and gives nothing at
 * the first check that fails. A file is first split into slots, of which the whole record with the
 * highest sequence number wins. AddMarker writes and syncs its record in its constructor, before
 * the caller begins the new data file, and Remove ends its life once that file is in place.
 */
#include "records/owner_marker.h"

#include <algorithm>
#include <cstring>

#include "records/category_storage.h"
#include "records/record_codec.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::string_view kMagic = "ORBLXOWN";
constexpr std::uint8_t kFormatVersion = 2;
constexpr std::uint8_t kVersion1 = 1;
constexpr std::uint8_t kScratchUsedFlag = 1;
constexpr std::uint8_t kNewEntryFlag = 2;
constexpr std::size_t kVersionAt = 8, kSequenceAt = 9;

// Where the fields after the version lie in a record of each version: a
// record of version 1 has no sequence number.
struct RecordLayout {
  std::size_t size, category, operation, phase, flags, entry, checksum;
};
// Four one-byte fields, the entry and the checksum follow one another from the category on. With
// the category at 13 the entry lies at 17, the checksum at 159 and the size is 163; with it at 9,
// as in version 1, they are 13, 155 and 159.
constexpr RecordLayout LayoutAfter(std::size_t categoryAt) {
  return {categoryAt + 4 + kRecordSize + 4, categoryAt,     categoryAt + 1, categoryAt + 2,
          categoryAt + 3,                    categoryAt + 4, categoryAt + 4 + kRecordSize};
}
constexpr std::uint8_t kVersion3 = 3;
constexpr RecordLayout kLayout = LayoutAfter(kSequenceAt + 4);
// Version 3 adds the count of records before the checksum.
constexpr std::size_t kRecordsBeforeAt = kLayout.checksum;
// The count takes bytes 159 to 162, where version 2 has its checksum, so the checksum moves to 163
// and the size grows to 167. All fields before it keep their places, which lets PutFields use
// kLayout for both versions.
constexpr RecordLayout kVersion3Layout = {kLayout.size + 4, kLayout.category, kLayout.operation, kLayout.phase,
                                          kLayout.flags,    kLayout.entry,    kLayout.checksum + 4};
static_assert(kVersion3Layout.size == kOwnerMarkerVersion3Size);
constexpr RecordLayout kVersion1Layout = LayoutAfter(kVersionAt + 1);
static_assert(kLayout.size == kOwnerMarkerSize && kVersion1Layout.size == kOwnerMarkerVersion1Size);
// The checksum is a record's last field, as SealRecord writes it.
static_assert(kLayout.checksum + kChecksumSize == kLayout.size &&
              kVersion1Layout.checksum + kChecksumSize == kVersion1Layout.size);

// Takes the raw byte, so that a value is known to be a phase, and one this operation can reach,
// before it is cast to RebuildPhase.
bool ValidPhaseOf(RebuildOperation operation, std::uint8_t phase) {
  switch (phase) {
    case static_cast<std::uint8_t>(RebuildPhase::CopyingOut):
    case static_cast<std::uint8_t>(RebuildPhase::Rebuilding): return true;
    case static_cast<std::uint8_t>(RebuildPhase::AddingEntry): return operation == RebuildOperation::Add;
    case static_cast<std::uint8_t>(RebuildPhase::Filtered): return operation == RebuildOperation::Delete;
    default: return false;
  }
}

}  // namespace

namespace {

// The fields of a record of version 2 or 3.
void PutFields(std::span<std::uint8_t> bytes, std::uint8_t version, const OwnerMarker& marker) {
  std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
  bytes[kVersionAt] = version;
  PutLittleEndian(bytes, kSequenceAt, marker.sequence);
  bytes[kLayout.category] = StorageOf(marker.category).number;
  bytes[kLayout.operation] = static_cast<std::uint8_t>(marker.operation);
  bytes[kLayout.phase] = static_cast<std::uint8_t>(marker.phase);
  // The flags follow from the marker's fields: an entry without a scratch file gives 2, an entry
  // with one gives 3. Without an entry its 142 bytes stay as the caller zeroed them.
  bytes[kLayout.flags] = (marker.scratchUsed ? kScratchUsedFlag : 0) | (marker.newEntry ? kNewEntryFlag : 0);
  if (marker.newEntry)
    std::copy_n(marker.newEntry->Stored().begin(), kRecordSize, bytes.begin() + static_cast<long>(kLayout.entry));
}

}  // namespace

OwnerMarkerBytes EncodeOwnerMarker(const OwnerMarker& marker) {
  OwnerMarkerBytes bytes{};
  PutFields(bytes, kFormatVersion, marker);
  // Sealing comes last, since the checksum covers every byte before it; a field changed afterwards
  // would make the record unreadable.
  SealRecord(bytes);
  return bytes;
}

std::array<std::uint8_t, kOwnerMarkerVersion3Size> EncodeAddInFrontMarker(const OwnerMarker& marker) {
  std::array<std::uint8_t, kOwnerMarkerVersion3Size> bytes{};
  PutFields(bytes, kVersion3, marker);
  PutLittleEndian(bytes, kRecordsBeforeAt, marker.recordsBefore.value_or(0));
  SealRecord(bytes);
  return bytes;
}

std::optional<OwnerMarker> DecodeOwnerMarker(std::span<const std::uint8_t> bytes) {
  // More than 8 bytes are needed here, so both the comparison of the magic and the read of the
  // version byte stay inside the span.
  if (bytes.size() <= kVersionAt || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
  const std::uint8_t version = bytes[kVersionAt];
  if (version != kFormatVersion && version != kVersion1 && version != kVersion3) return std::nullopt;
  const RecordLayout& at = version == kFormatVersion ? kLayout : version == kVersion3 ? kVersion3Layout : kVersion1Layout;
  // The size must match exactly before any field is read through the layout; a version 1 record of
  // 159 bytes passes, the same bytes with one more do not.
  if (bytes.size() != at.size) return std::nullopt;
  if (!IsSealedRecord(bytes)) return std::nullopt;
  const std::optional<Category> category = CategoryNumbered(bytes[at.category]);
  if (!category) return std::nullopt;
  const std::uint8_t operation = bytes[at.operation], flags = bytes[at.flags];
  if (operation != static_cast<std::uint8_t>(RebuildOperation::Add) &&
      operation != static_cast<std::uint8_t>(RebuildOperation::Delete))
    return std::nullopt;
  OwnerMarker marker;
  marker.category = *category;
  marker.operation = static_cast<RebuildOperation>(operation);
  marker.sequence = version == kVersion1 ? 0 : LittleEndianAt(bytes, kSequenceAt);
  if (!ValidPhaseOf(marker.operation, bytes[at.phase]) || (flags & ~(kScratchUsedFlag | kNewEntryFlag)) != 0)
    return std::nullopt;
  marker.phase = static_cast<RebuildPhase>(bytes[at.phase]);
  marker.scratchUsed = (flags & kScratchUsedFlag) != 0;
  // The new entry is there exactly while Add finishes with it, and a stored
  // address is never empty.
  if (((flags & kNewEntryFlag) != 0) != (marker.phase == RebuildPhase::AddingEntry)) return std::nullopt;
  // Copying out means filling a scratch file, so a record of that phase without the flag
  // contradicts itself.
  if (marker.phase == RebuildPhase::CopyingOut && !marker.scratchUsed) return std::nullopt;
  if (flags & kNewEntryFlag) {
    AddressRecord entry;
    std::copy_n(bytes.begin() + static_cast<long>(at.entry), kRecordSize, entry.Stored().begin());
    if (!IsStoredEntry(entry)) return std::nullopt;
    marker.newEntry = entry;
  }
  // Version 3 is only ever an Add that puts its entry in front.
  if (version == kVersion3) {
    if (marker.operation != RebuildOperation::Add || marker.phase != RebuildPhase::AddingEntry || marker.scratchUsed)
      return std::nullopt;
    // Set for version 3 alone: the recovery takes its presence as the sign to finish an Add in
    // front instead of going by the phase.
    marker.recordsBefore = LittleEndianAt(bytes, kRecordsBeforeAt);
  }
  return marker;
}

std::optional<OwnerMarker> DecodeOwnerMarkerFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(kOwnerMarkerFileSize)) return std::nullopt;
  // These two sizes are one record each. The 167 bytes of version 3 must not reach the loop below,
  // which would cut them at 163 and find no whole record.
  if (bytes.size() == static_cast<std::size_t>(kOwnerMarkerVersion1Size) ||
      bytes.size() == static_cast<std::size_t>(kOwnerMarkerVersion3Size))
    return DecodeOwnerMarker(bytes);
  std::optional<OwnerMarker> latest;
  // A full file of 326 bytes gives slots at 0 and 163; a rest shorter than a slot is passed over.
  // A slot spoiled by a write cut short decodes to nothing, so the other one decides. With equal
  // sequence numbers the earlier slot stays.
  for (std::size_t at = 0; at + kOwnerMarkerSize <= bytes.size(); at += kOwnerMarkerSize) {
    std::optional<OwnerMarker> slot = DecodeOwnerMarker(bytes.subspan(at, kOwnerMarkerSize));
    if (slot && (!latest || slot->sequence > latest->sequence)) latest = slot;
  }
  return latest;
}

std::optional<OwnerMarker> ReadOwnerMarker(std::string_view name) {
  DosFile file;
  Failure opened = file.OpenExisting(name);
  // A marker that may not be written, or no plain file, is none of ours.
  if (opened.code == kAccessDenied) return std::nullopt;
  IoCheck(std::move(opened));
  // One byte more than a marker holds tells a longer file from a marker.
  std::array<std::uint8_t, kOwnerMarkerFileSize + 1> bytes{};
  std::size_t got = 0;
  IoCheck(file.Read(bytes.data(), bytes.size(), got));
  IoCheck(file.Close());
  return DecodeOwnerMarkerFile(std::span(bytes).first(got));
}

// Returns only when the record and then its name are on disk, or stops the program. Were the data
// file begun sooner, a power cut could leave a changed data file and no marker to finish the Add
// from. The file stays open until Remove.
AddMarker::AddMarker(Category category, const AddressRecord& newEntry, long recordsBefore) {
  OwnerMarker marker{category, RebuildOperation::Add, RebuildPhase::AddingEntry, false, newEntry, 1,
                     static_cast<std::uint32_t>(recordsBefore)};
  const auto bytes = EncodeAddInFrontMarker(marker);
  IoCheck(file_.Create(OwnerMarkerFile));
  IoCheck(file_.Write(bytes.data(), bytes.size()));
  IoCheck(file_.Sync());
  MakeNamesDurable();
}

void AddMarker::Remove() {
  IoCheck(file_.Close());
  IoCheck(DeleteFile(OwnerMarkerFile));
}

void MakeNamesDurable() { IoCheck(SyncDirectory()); }

}  // namespace orbilex
