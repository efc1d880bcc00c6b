#pragma once
// ORBLEX.SYN, the sync's memory of the last sync between the E-Mail book
// and a vdir: which vdir it was, and for each card file what it held then
// (its name, size and modification time, which let an unchanged file go
// unread, a digest of its bytes, the entries it gave, and whether it was
// refused, so that a refusal is told once). The entries of all cards
// together are what the book held after that sync: an entry the book has
// that none of them gave was added since, one they gave that the book
// lacks was deleted since.
//
// It is replaced whole, last of all the sync's steps: written as
// ORBLEX.SY$, made durable, renamed into place and the name made durable.
// A stop leaves either the old state or the new one; the draft a stop
// leaves is removed by the next start (records/rebuild_recovery).
//
// Layout, numbers least significant byte first: "ORBLXSYN", the format
// version (1), the vdir's path (a 16-bit length and its bytes), the number
// of cards (32 bits), each card, in the order of their names: its name (16-bit length, bytes), size (64
// bits), modification time (64-bit seconds, 32-bit nanoseconds), flags (one
// byte: 1 refused, 2 the time can be trusted), digest (12 bytes), the
// number of entries (32 bits) and each entry (address and description, each
// a length byte and its stored characters); then the CRC-32 of all the
// bytes before it. Anything else, a torn file included, is no state of
// this program and is never read as one.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/address_file.h"

namespace orbilex {

inline constexpr std::string_view SyncStateFile = "ORBLEX.SYN";
inline constexpr std::string_view SyncStateDraft = "ORBLEX.SY$";

using CardDigest = std::array<std::uint8_t, 12>;

// A card file's size and modification time, as a stat gives them.
struct CardStamp {
  std::int64_t size = -1;
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
  bool operator==(const CardStamp&) const = default;
};

struct SyncedCard {
  std::string name;  // in the vdir, without a directory part
  CardStamp stamp;
  // The stamp may stand for the bytes: the file was not changed within the
  // clock's grain of the moment it was looked at. A card that is not is
  // read again at the next sync.
  bool stampTrusted = false;
  bool refused = false;
  CardDigest digest{};
  std::vector<AddressRecord> entries;
  bool operator==(const SyncedCard& other) const;
};

struct SyncState {
  std::string vdir;  // the vdir's one name: absolute, links followed (support/canonical_path)
  std::vector<SyncedCard> cards;  // in the order of their names, each once
  bool operator==(const SyncState&) const = default;
};

std::string EncodeSyncState(const SyncState& state);
// Nothing unless the bytes are a whole state of this format.
std::optional<SyncState> DecodeSyncState(std::span<const std::uint8_t> bytes);

// What is on disk: none (the first sync), a state, or a file that is no
// whole state of this program (torn, foreign, of another version).
struct StoredSyncState {
  bool present = false;
  std::optional<SyncState> state;
};
// Reads ORBLEX.SYN; a failed file call stops the program.
StoredSyncState ReadSyncState();

// Replaces ORBLEX.SYN through its draft; on disk, names included, when it
// returns. The caller holds the lock exclusively.
void WriteSyncState(const SyncState& state);

}  // namespace orbilex
