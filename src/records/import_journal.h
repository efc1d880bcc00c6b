#pragma once
// The import journal: every entry an import adds, for every category, in
// one file that is whole before any data file is touched. An import writes
// it under a draft name, makes it durable and renames it into place; from
// then on the import is decided and is carried through, category by
// category, each rebuilt as Add rebuilds it. Should the import be stopped
// meanwhile, the recovery carries it through from the journal; a draft
// never renamed into place goes, and with it the import, before a data
// file was touched. So a stop leaves either none of the new entries or all
// of them, never a part.
//
// Layout (version 3): "ORBLXIMP", the format version, the number of
// categories (one byte); then the entries as they come, each the number of
// its category (one byte) and its 142-byte record, those of one category
// in the order they go in front of its old entries; then the number of new
// entries of each category (32-bit counts, least significant byte first)
// and the CRC-32 of all the bytes before it. It is written from front to
// back as the entries come, and read so, a block at a time, whatever its
// size. Versions 1 and 2, which earlier versions of the program wrote (a
// stop may leave one across an upgrade), are still read: version 2 has the
// counts after the number of categories and the records after them in the
// order of Category, without a category's number; version 1 is the same
// without the number of categories and holds four counts. One of another
// version or another number of categories is not read as this program's:
// it counts as a journal that is not whole.
//
// Whether a category already has its entries is told from its data file:
// an import adds no entry identical to one stored, so a data file that
// begins with the journal's entries for it was rebuilt by this import, one
// that begins with a part of them (a category that had none) was stopped
// while written, and any other holds only the entries from before.
#include <array>
#include <cstdint>
#include <functional>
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

// How many new entries each category gets, in the order of Category.
using ImportCounts = std::array<std::uint32_t, kCategoryCount>;
// Takes each new entry with its category.
using ImportSink = std::function<void(Category category, RecordView record)>;
// Hands every new entry to the sink, in order: those of one category in the
// order they go in front of its old entries, the categories mixed as they
// come.
using ImportStream = std::function<void(const ImportSink& sink)>;

// The new entries of each category, in the order of Category, in memory.
using ImportEntries = std::array<std::vector<AddressRecord>, kCategoryCount>;

// The bytes of a journal holding the entries.
std::string EncodeImportJournal(const ImportEntries& entries);
// The size of a journal of that many entries in all.
std::uint64_t ImportJournalSize(std::uint64_t entries);
// Nothing unless the bytes are a whole journal of this format, or of
// version 1 or 2, with the program's number of categories.
std::optional<ImportEntries> DecodeImportJournal(std::span<const std::uint8_t> bytes);

// Puts the entries in front of the old ones of their categories, all of
// them or, should the program stop, none until the recovery carries the
// import through. The counts say which categories get entries; the stream
// must hand over exactly that many of each. The entries go to the journal
// on disk as they come: none is held in memory. The caller holds the
// AddressBookLock exclusively and has run the recovery. No entry may be
// identical to one stored in its category, nor to another of the import:
// that is how a carried-out category is told.
void ImportIntoCategories(const ImportCounts& counts, const ImportStream& entries);
// The same for entries in memory.
void ImportIntoCategories(const ImportEntries& entries);

// The recovery's part for a stopped import: a draft goes, a whole journal
// is carried out and removed, a journal that is not whole is removed.
// True when entries went in.
bool FinishStoppedImport();

}  // namespace orbilex
