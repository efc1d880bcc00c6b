#pragma once
// The owner marker: a small file that exists only while Add or Delete
// rebuilds a data file through the scratch file. It names the category and
// the operation and tells how far the rebuild has got, so that the entries
// of a rebuild that was stopped can be put back where they belong. It is
// written in place and made durable at each point where that matters; a
// checksum tells a whole marker from a torn or foreign one.
//
// Layout, 159 bytes: "ORBLXOWN", the format version (1), the category
// (0 to 3), the operation (1 Add, 2 Delete), the phase (1 to 4), the flags
// (1: a scratch file is used, 2: the new entry follows), the new entry's
// 142 bytes (zeros when there is none), and the CRC-32 of the 155 bytes
// before it, least significant byte first.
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
};

inline constexpr int kOwnerMarkerSize = 159;
using OwnerMarkerBytes = std::array<std::uint8_t, kOwnerMarkerSize>;

OwnerMarkerBytes EncodeOwnerMarker(const OwnerMarker& marker);
// Nothing unless the bytes are a whole marker of this format.
std::optional<OwnerMarker> DecodeOwnerMarker(std::span<const std::uint8_t> bytes);

// The marker in the current directory; nothing when there is none or it is
// not a whole marker. A failure to read it stops the program.
std::optional<OwnerMarker> ReadOwnerMarker();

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
  void Write();
  DosFile file_;
  OwnerMarker marker_;
};

// Makes the current directory's names durable, or stops the program.
void MakeNamesDurable();

}  // namespace orbilex
