#include "records/owner_marker.h"

#include <algorithm>
#include <cstring>

#include "support/crc32.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::string_view kMagic = "ORBLXOWN";
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::uint8_t kScratchUsedFlag = 1;
constexpr std::uint8_t kNewEntryFlag = 2;
constexpr std::size_t kVersionAt = 8, kCategoryAt = 9, kOperationAt = 10, kPhaseAt = 11, kFlagsAt = 12,
                      kEntryAt = 13, kChecksumAt = kEntryAt + kRecordSize;
static_assert(kChecksumAt + 4 == kOwnerMarkerSize);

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

OwnerMarkerBytes EncodeOwnerMarker(const OwnerMarker& marker) {
  OwnerMarkerBytes bytes{};
  std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
  bytes[kVersionAt] = kFormatVersion;
  bytes[kCategoryAt] = static_cast<std::uint8_t>(IndexOf(marker.category));
  bytes[kOperationAt] = static_cast<std::uint8_t>(marker.operation);
  bytes[kPhaseAt] = static_cast<std::uint8_t>(marker.phase);
  bytes[kFlagsAt] = (marker.scratchUsed ? kScratchUsedFlag : 0) | (marker.newEntry ? kNewEntryFlag : 0);
  if (marker.newEntry) std::copy_n(marker.newEntry->Stored().begin(), kRecordSize, bytes.begin() + kEntryAt);
  std::uint32_t crc = Crc32(std::span(bytes).first(kChecksumAt));
  for (int i = 0; i < 4; ++i) bytes[kChecksumAt + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return bytes;
}

std::optional<OwnerMarker> DecodeOwnerMarker(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kOwnerMarkerSize) return std::nullopt;
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(bytes[kChecksumAt + i]) << (8 * i);
  if (stored != Crc32(bytes.first(kChecksumAt))) return std::nullopt;
  if (bytes[kVersionAt] != kFormatVersion || bytes[kCategoryAt] >= kAllCategories.size()) return std::nullopt;
  const std::uint8_t operation = bytes[kOperationAt], flags = bytes[kFlagsAt];
  if (operation != static_cast<std::uint8_t>(RebuildOperation::Add) &&
      operation != static_cast<std::uint8_t>(RebuildOperation::Delete))
    return std::nullopt;
  OwnerMarker marker;
  marker.category = kAllCategories[bytes[kCategoryAt]];
  marker.operation = static_cast<RebuildOperation>(operation);
  if (!ValidPhaseOf(marker.operation, bytes[kPhaseAt]) || (flags & ~(kScratchUsedFlag | kNewEntryFlag)) != 0)
    return std::nullopt;
  marker.phase = static_cast<RebuildPhase>(bytes[kPhaseAt]);
  marker.scratchUsed = (flags & kScratchUsedFlag) != 0;
  // The new entry is there exactly while Add finishes with it, and a stored
  // address is never empty.
  if (((flags & kNewEntryFlag) != 0) != (marker.phase == RebuildPhase::AddingEntry)) return std::nullopt;
  if (marker.phase == RebuildPhase::CopyingOut && !marker.scratchUsed) return std::nullopt;
  if (flags & kNewEntryFlag) {
    AddressRecord entry;
    std::copy_n(bytes.begin() + kEntryAt, kRecordSize, entry.Stored().begin());
    if (entry.Stored()[kAddressAt] == 0 || entry.Stored()[kAddressAt] > kFieldCapacity ||
        entry.Stored()[kDescriptionAt] > kFieldCapacity)
      return std::nullopt;
    marker.newEntry = entry;
  }
  return marker;
}

std::optional<OwnerMarker> ReadOwnerMarker() {
  DosFile file;
  FailureCode code = file.OpenExisting(OwnerMarkerFile);
  // A marker that may not be written, or no plain file, is none of ours.
  if (code == kAccessDenied) return std::nullopt;
  IoCheck(code);
  // One byte more than a marker holds tells a longer file from a marker.
  std::array<std::uint8_t, kOwnerMarkerSize + 1> bytes{};
  std::size_t got = 0;
  IoCheck(file.Read(bytes.data(), bytes.size(), got));
  IoCheck(file.Close());
  return DecodeOwnerMarker(std::span(bytes).first(got));
}

void RebuildMarker::Begin(Category category, RebuildOperation operation, bool scratchUsed) {
  marker_ = OwnerMarker{category, operation, scratchUsed ? RebuildPhase::CopyingOut : RebuildPhase::Rebuilding,
                        scratchUsed, std::nullopt};
  IoCheck(file_.Create(OwnerMarkerFile));
  Write();
  MakeNamesDurable();
}

void RebuildMarker::Enter(RebuildPhase phase) {
  marker_.phase = phase;
  marker_.newEntry.reset();
  Write();
}

void RebuildMarker::EnterAddingEntry(const AddressRecord& newEntry) {
  marker_.phase = RebuildPhase::AddingEntry;
  marker_.newEntry = newEntry;
  Write();
}

void RebuildMarker::Write() {
  const OwnerMarkerBytes bytes = EncodeOwnerMarker(marker_);
  IoCheck(file_.Seek(0));
  IoCheck(file_.Write(bytes.data(), bytes.size()));
  IoCheck(file_.Sync());
}

void RebuildMarker::Remove() {
  MakeNamesDurable();
  IoCheck(file_.Close());
  IoCheck(DeleteFile(OwnerMarkerFile));
  MakeNamesDurable();
}

void MakeNamesDurable() { IoCheck(SyncDirectory()); }

}  // namespace orbilex
