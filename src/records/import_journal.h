#pragma once
// The import journal: every entry an import adds, for every category, in
// one file that is whole before any data file is touched. An import writes
// it under a draft name, makes it durable and renames it into place; from
// then on the import is decided and is carried through, category by
// category, each rebuilt through the scratch file and the owner marker as
// Add rebuilds it. Should the import be stopped meanwhile, the recovery
// carries it through from the journal; a draft never renamed into place
// goes, and with it the import, before a data file was touched. So a stop
// leaves either none of the new entries or all of them, never a part.
//
// Layout: "ORBLXIMP", the format version (2), the number of categories
// (one byte), the number of new entries of each category (32-bit counts,
// least significant byte first), the entries' 142-byte records in the
// order of Category and, within one, in the order they go in front of the
// old entries, and the CRC-32 of all the bytes before it. A journal of
// version 1, which earlier versions of the program wrote (a stop may leave
// one across an upgrade), is the same without the number of categories
// and holds four counts; it is still read. One of another version or
// another number of categories is not read as this program's: it counts
// as a journal that is not whole.
//
// Whether a category already has its entries is told from its data file:
// an import adds no entry identical to one stored, so a data file that
// begins with the journal's entries for it was rebuilt by this import, one
// that begins with a part of them (a category that had none) was stopped
// while written, and any other holds only the entries from before.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/address_file.h"
#include "records/category.h"
#include "records/rebuild_recovery.h"

namespace orbilex {

inline constexpr std::string_view ImportJournalFile = "ORBLEX.IMP";
inline constexpr std::string_view ImportJournalDraft = "ORBLEX.IM$";

// The new entries of each category, in the order of Category.
using ImportEntries = std::array<std::vector<AddressRecord>, kCategoryCount>;

std::string EncodeImportJournal(const ImportEntries& entries);
// Nothing unless the bytes are a whole journal of this format, or of
// version 1, with the program's number of categories.
std::optional<ImportEntries> DecodeImportJournal(std::span<const std::uint8_t> bytes);

// Puts the entries in front of the old ones of their categories, all of
// them or, should the program stop, none until the recovery carries the
// import through. The caller holds the AddressBookLock exclusively and has
// run the recovery. No entry may be identical to one stored in its
// category: that is how a carried-out category is told.
void ImportIntoCategories(const ImportEntries& entries);

// The recovery's part for a stopped import: a draft goes, a whole journal
// is carried out and removed, a journal that is not whole is removed.
// True when entries went in.
bool FinishStoppedImport();

}  // namespace orbilex
