#pragma once
// The owner marker: a small file that exists only while Add or Delete
// rebuilds a data file through the scratch file. It names the category and
// the operation and tells how far the rebuild has got, so that the entries
// of a rebuild that was stopped can be put back where they belong.
//
// The file, "ORBLEX.OWN", has two slots of one record each, at offsets 0
// and 163. The first phase is written to slot 0 (with the second slot's
// bytes zero, so that the file never grows afterwards), every later phase
// to the slot the phase before did not use, each made durable before the
// rebuild goes on. A write that is cut short (a full disk, a stop, a power
// cut) can spoil only the slot being written: the other still holds the
// last phase made durable, and the reader takes the whole record with the
// highest sequence number.
//
// A record, version 2, 163 bytes:
//   0   8  "ORBLXOWN"
//   8   1  format version, 2
//   9   4  sequence number, from 1, least significant byte first
//   13  1  category, its storage row's number (0 E-Mail, 1 FTP, 2 TELNET,
//          3 WWW)
//   14  1  operation (1 Add, 2 Delete)
//   15  1  phase (1 to 4, RebuildPhase)
//   16  1  flags (1: a scratch file is used, 2: the new entry follows)
//   17  142 the new entry as stored in a data file (zeros when there is none)
//   159 4  CRC-32 (IEEE, as zlib computes it) of bytes 0 to 158, least
//          significant byte first
// A record of version 1, written by earlier versions of the program as the
// whole file, 159 bytes, is the same without the sequence number: magic,
// version 1, category, operation, phase, flags, entry, CRC-32 of the 155
// bytes before it. It is still read, as the one slot of its file.
//
// A record is whole only when its magic, version and checksum are right,
// its fields hold known values, the new entry is there exactly in the
// AddingEntry phase (with an address of 1 to 70 characters), and a phase
// that copies out uses a scratch file.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "records/address_file.h"
#include "records/category.h"
#include "support/dos_file.h"

namespace orbilex {

inline constexpr std::string_view OwnerMarkerFile = "ORBLEX.OWN";

enum class RebuildOperation : std::uint8_t { Add = 1, Delete = 2 };

enum class RebuildPhase : std::uint8_t {
  // The scratch file is being filled; the data file is intact.
  CopyingOut = 1,
  // The scratch file is complete and on disk (or, for an Add to an empty
  // category, none is used); the data file is being rebuilt from it.
  Rebuilding = 2,
  // Add: the new entry is known; the data file becomes the new entry and
  // then the scratch file's entries.
  AddingEntry = 3,
  // Delete: the data file holds the kept entries and is on disk.
  Filtered = 4,
};

struct OwnerMarker {
  Category category = Category::Email;
  RebuildOperation operation = RebuildOperation::Add;
  RebuildPhase phase = RebuildPhase::CopyingOut;
  bool scratchUsed = false;
  std::optional<AddressRecord> newEntry;  // only while AddingEntry
  // Which of two records was written later; a record of version 1 has 0.
  std::uint32_t sequence = 1;
};

inline constexpr int kOwnerMarkerSize = 163;
inline constexpr int kOwnerMarkerVersion1Size = 159;
inline constexpr int kOwnerMarkerSlots = 2;
inline constexpr int kOwnerMarkerFileSize = kOwnerMarkerSlots * kOwnerMarkerSize;
using OwnerMarkerBytes = std::array<std::uint8_t, kOwnerMarkerSize>;

// One record of the current version.
OwnerMarkerBytes EncodeOwnerMarker(const OwnerMarker& marker);
// Nothing unless the bytes are one whole record, of either version.
std::optional<OwnerMarker> DecodeOwnerMarker(std::span<const std::uint8_t> bytes);
// The marker a file's bytes hold: of the whole records in its slots the
// one with the highest sequence number (a file of version 1 is one
// record); nothing when there is none or the file is longer than two slots.
std::optional<OwnerMarker> DecodeOwnerMarkerFile(std::span<const std::uint8_t> bytes);

// The marker in the current directory, under that spelling of its name;
// nothing when there is none or it is not a whole marker. A failure to
// read it stops the program.
std::optional<OwnerMarker> ReadOwnerMarker(std::string_view name = OwnerMarkerFile);

// The marker of the rebuild under way. A stop leaves it where it is; only
// Remove takes it away.
class RebuildMarker {
 public:
  // Writes the marker and makes it durable, its name included, before the
  // rebuild creates the scratch file. A rebuild that uses a scratch file
  // begins CopyingOut, one that does not begins Rebuilding.
  void Begin(Category category, RebuildOperation operation, bool scratchUsed);
  // Moves on to the phase; durable before it returns.
  void Enter(RebuildPhase phase);
  void EnterAddingEntry(const AddressRecord& newEntry);
  // Makes the rebuild's last changes of names durable (the scratch file's
  // removal, the data file's creation or removal), then removes the marker
  // and makes that durable as well.
  void Remove();

 private:
  // Writes the next record into the slot the last one did not use.
  void Write();
  DosFile file_;
  OwnerMarker marker_;
};

// Makes the current directory's names durable, or stops the program.
void MakeNamesDurable();

}  // namespace orbilex
