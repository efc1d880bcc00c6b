#pragma once
// The owner marker: a small file that exists only while an Add stores its
// entry. It names the category and holds the new entry, so that an Add
// stopped after the user typed its entry is finished by the next start.
//
// Markers of version 3 are what the program writes: one record, the whole
// file, written once and made durable (its name included) before the new
// data file is begun:
//   0   8  "ORBLXOWN"
//   8   1  format version, 3
//   9   4  sequence number, 1
//   13  1  category, its storage row's number
//   14  1  operation, 1 (Add)
//   15  1  phase, 3 (AddingEntry)
//   16  1  flags, 2 (the new entry follows)
//   17  142 the new entry as stored in a data file
//   159 4  how many records the data file held when the Add began storing
//          its entry, least significant byte first: the next start tells
//          from it whether the new data file took the old one's place
//   163 4  CRC-32 of bytes 0 to 162
//
// Earlier versions of the program rebuilt a data file in place through the
// scratch file, and their marker told how far the rebuild had got. Their
// markers are still read, so that what such a program left is put back:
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
  // Version 3: the Add puts its entry in front of the data file as it
  // stands, which held this many records when it began.
  std::optional<std::uint32_t> recordsBefore;
};

inline constexpr int kOwnerMarkerSize = 163;
inline constexpr int kOwnerMarkerVersion3Size = kOwnerMarkerSize + 4;
inline constexpr int kOwnerMarkerVersion1Size = 159;
inline constexpr int kOwnerMarkerSlots = 2;
inline constexpr int kOwnerMarkerFileSize = kOwnerMarkerSlots * kOwnerMarkerSize;
using OwnerMarkerBytes = std::array<std::uint8_t, kOwnerMarkerSize>;

// One record of version 2.
OwnerMarkerBytes EncodeOwnerMarker(const OwnerMarker& marker);
// The record of version 3 of an Add that puts its entry in front.
std::array<std::uint8_t, kOwnerMarkerVersion3Size> EncodeAddInFrontMarker(const OwnerMarker& marker);
// Nothing unless the bytes are one whole record, of either version.
std::optional<OwnerMarker> DecodeOwnerMarker(std::span<const std::uint8_t> bytes);
// The marker a file's bytes hold: of the whole records in its slots the
// one with the highest sequence number (a file of version 1 or 3 is one
// record); nothing when there is none or the file is longer than two slots.
std::optional<OwnerMarker> DecodeOwnerMarkerFile(std::span<const std::uint8_t> bytes);

// The marker in the current directory, under that spelling of its name;
// nothing when there is none or it is not a whole marker. A failure to
// read it stops the program.
std::optional<OwnerMarker> ReadOwnerMarker(std::string_view name = OwnerMarkerFile);

// The marker of an Add that stores its entry: written and made durable,
// its name included, before the new data file is begun. A stop leaves it
// where it is; the Add removes it once the new data file is in place.
class AddMarker {
 public:
  AddMarker(Category category, const AddressRecord& newEntry, long recordsBefore);
  // Removes the marker; the caller then makes the names durable.
  void Remove();

 private:
  DosFile file_;
};

// Makes the current directory's names durable, or stops the program.
void MakeNamesDurable();

}  // namespace orbilex
