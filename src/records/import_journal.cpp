#include "records/import_journal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "records/owner_marker.h"
#include "records/record_codec.h"
#include "support/block_reader.h"
#include "support/crc32.h"
#include "support/dos_file.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::string_view kMagic = "ORBLXIMP";
constexpr std::uint8_t kFormatVersion = 3;
constexpr std::uint8_t kVersion2 = 2;
constexpr std::uint8_t kVersion1 = 1;
constexpr std::size_t kVersionAt = 8, kCategoryCountAt = 9;
constexpr std::size_t kHeadSize = kCategoryCountAt + 1;
// A journal of version 1 has no number of categories: it holds the counts
// of the four that the program which wrote it had.
constexpr std::size_t kVersion1Categories = 4;
static_assert(kCategoryCount <= 0xFF, "the number of categories is written in one byte");
constexpr std::size_t kCountsSize = 4 * kCategoryCount;
// An entry of version 3: its category's number, then its record.
constexpr std::size_t kTaggedSize = 1 + kRecordSize;
// The journal is written and read in blocks of this size.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// Writes a journal of the current version from front to back, a block at a
// time, to wherever the output takes it.
class JournalEncoder {
 public:
  using Output = std::function<void(std::span<const std::uint8_t>)>;

  explicit JournalEncoder(Output output)
      : output_(std::move(output)), block_(std::make_unique<std::uint8_t[]>(kBlock + kTaggedSize + kCountsSize + 4)) {
    std::memcpy(block_.get(), kMagic.data(), kMagic.size());
    block_[kVersionAt] = kFormatVersion;
    block_[kCategoryCountAt] = static_cast<std::uint8_t>(kCategoryCount);
    used_ = kHeadSize;
  }

  void Add(Category category, RecordView record) {
    std::uint32_t& count = counts_[IndexOf(category)];
    if (count == UINT32_MAX) throw std::length_error("more entries than an import journal counts");
    ++count;
    block_[used_] = static_cast<std::uint8_t>(IndexOf(category));
    std::memcpy(&block_[used_ + 1], record.Stored(), kRecordSize);
    used_ += kTaggedSize;
    if (used_ >= kBlock) Flush();
  }

  // The counts and the checksum, and the last block out.
  void Finish() {
    const std::span<std::uint8_t> block(block_.get(), kBlock + kTaggedSize + kCountsSize + 4);
    for (std::uint32_t count : counts_) {
      PutLittleEndian(block, used_, count);
      used_ += 4;
    }
    crc_ = Crc32(block.first(used_), crc_);
    PutLittleEndian(block, used_, crc_);
    used_ += 4;
    output_(block.first(used_));
    used_ = 0;
  }

  const ImportCounts& Counts() const { return counts_; }

 private:
  void Flush() {
    const std::span<const std::uint8_t> bytes(block_.get(), used_);
    crc_ = Crc32(bytes, crc_);
    output_(bytes);
    used_ = 0;
  }

  Output output_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t used_ = 0;
  std::uint32_t crc_ = 0;
  ImportCounts counts_{};
};

// Reads the bytes of a journal or a data file, in a file or in memory.
using ReadAt = BlockReader::ReadAt;

ReadAt ReadingFile(DosFile& file) {
  return [&file](std::uint64_t at, std::uint8_t* into, std::size_t size) {
    IoCheck(file.Seek(static_cast<off_t>(at)));
    std::size_t got = 0;
    IoCheck(file.Read(into, size, got));
    return got;
  };
}

ReadAt ReadingMemory(std::span<const std::uint8_t> bytes) {
  return [bytes](std::uint64_t at, std::uint8_t* into, std::size_t size) -> std::size_t {
    if (at >= bytes.size()) return 0;
    const std::size_t got = std::min<std::uint64_t>(size, bytes.size() - at);
    std::memcpy(into, bytes.data() + at, got);
    return got;
  };
}

// Where a journal's entries lie, as its version lays them out.
struct JournalLayout {
  std::uint64_t recordsAt = 0;
  // Version 3: each entry is tagged with its category's number, the
  // categories mixed; before it, the entries of each category follow each
  // other in the order of Category.
  bool tagged = false;
  ImportCounts counts{};

  std::size_t EntrySize() const { return tagged ? kTaggedSize : kRecordSize; }
  std::uint64_t Total() const {
    std::uint64_t total = 0;
    for (std::uint32_t count : counts) total += count;
    return total;
  }
  std::uint64_t RecordsEnd() const { return recordsAt + Total() * EntrySize(); }
};

JournalLayout Version3Layout(const ImportCounts& counts) { return {kHeadSize, true, counts}; }

ImportCounts CountsAt(std::span<const std::uint8_t> bytes) {
  ImportCounts counts;
  for (std::size_t i = 0; i < kCategoryCount; ++i) counts[i] = LittleEndianAt(bytes, 4 * i);
  return counts;
}

// The layout its head (and, for version 3, its trailer) tells, if the
// journal is of a version known, of these categories, and of the size
// that gives; nothing otherwise.
std::optional<JournalLayout> LayoutOf(const ReadAt& read, std::uint64_t length) {
  std::uint8_t head[kHeadSize + 4 * std::max(kCategoryCount, kVersion1Categories)];
  const std::size_t got = read(0, head, sizeof head);
  if (got < kHeadSize || !std::equal(kMagic.begin(), kMagic.end(), head)) return std::nullopt;
  JournalLayout layout;
  std::size_t categories = 0, countsAt = 0;
  switch (head[kVersionAt]) {
    case kVersion1: categories = kVersion1Categories, countsAt = kVersionAt + 1; break;
    case kVersion2: categories = head[kCategoryCountAt], countsAt = kHeadSize; break;
    case kFormatVersion: categories = head[kCategoryCountAt]; break;
    default: return std::nullopt;
  }
  // A journal of other categories than these is not misread as theirs.
  if (categories != kCategoryCount) return std::nullopt;
  if (head[kVersionAt] == kFormatVersion) {
    if (length < kHeadSize + kCountsSize + kChecksumSize) return std::nullopt;
    std::uint8_t counts[kCountsSize];
    if (read(length - kChecksumSize - kCountsSize, counts, kCountsSize) != kCountsSize) return std::nullopt;
    layout = Version3Layout(CountsAt(counts));
  } else {
    if (got < countsAt + kCountsSize) return std::nullopt;
    layout.recordsAt = countsAt + kCountsSize;
    layout.counts = CountsAt(std::span(head).subspan(countsAt));
  }
  const std::uint64_t trailer = (layout.tagged ? kCountsSize : 0) + kChecksumSize;
  if (length != layout.RecordsEnd() + trailer) return std::nullopt;
  return layout;
}

// The records of one category in a journal, in order.
class CategoryRecords {
 public:
  CategoryRecords(const ReadAt& read, const JournalLayout& layout, std::size_t category)
      : reader_(read, FirstAt(layout, category), layout.RecordsEnd()),
        tagged_(layout.tagged),
        category_(category),
        left_(layout.counts[category]) {}

  // The next record's bytes; nothing after the last, or at the end of a
  // journal that holds fewer than it counts.
  const std::uint8_t* Next() {
    while (left_ > 0) {
      const std::span<const std::uint8_t> entry = reader_.Take(tagged_ ? kTaggedSize : kRecordSize);
      if (entry.size() < (tagged_ ? kTaggedSize : kRecordSize)) break;
      if (!tagged_) return --left_, entry.data();
      if (entry[0] == category_) return --left_, entry.data() + 1;
    }
    left_ = 0;
    return nullptr;
  }

 private:
  static std::uint64_t FirstAt(const JournalLayout& layout, std::size_t category) {
    std::uint64_t at = layout.recordsAt;
    if (!layout.tagged)
      for (std::size_t i = 0; i < category; ++i) at += std::uint64_t{layout.counts[i]} * kRecordSize;
    return at;
  }

  BlockReader reader_;
  bool tagged_;
  std::size_t category_;
  std::uint32_t left_;
};

// Whether the journal whose layout that is is whole: its checksum, and
// every entry's category and record as an import writes them, as many of
// each category as it counts.
bool IsWhole(const ReadAt& read, const JournalLayout& layout, std::uint64_t length) {
  std::uint32_t crc = 0;
  BlockReader all(read, 0, length - kChecksumSize);
  for (std::span<const std::uint8_t> block; !(block = all.Take(kBlock)).empty();) crc = Crc32(block, crc);
  std::uint8_t sealed[kChecksumSize];
  if (read(length - kChecksumSize, sealed, kChecksumSize) != kChecksumSize || LittleEndianAt(sealed, 0) != crc)
    return false;
  ImportCounts found{};
  BlockReader entries(read, layout.recordsAt, layout.RecordsEnd());
  for (std::uint64_t n = layout.Total(); n > 0; --n) {
    const std::span<const std::uint8_t> entry = entries.Take(layout.EntrySize());
    if (entry.size() < layout.EntrySize()) return false;
    if (layout.tagged) {
      if (entry[0] >= kCategoryCount) return false;
      ++found[entry[0]];
    }
    AddressRecord record;
    std::memcpy(record.Stored().data(), entry.data() + (layout.tagged ? 1 : 0), kRecordSize);
    if (!IsStoredEntry(record)) return false;
  }
  return !layout.tagged || found == layout.counts;
}

// The layout of the journal, if it is whole.
std::optional<JournalLayout> WholeLayoutOf(const ReadAt& read, std::uint64_t length) {
  std::optional<JournalLayout> layout = LayoutOf(read, length);
  if (layout && !IsWhole(read, *layout, length)) return std::nullopt;
  return layout;
}

// How far the import has got with one category.
enum class Progress {
  Absent,    // no data file: the category is empty
  NotBegun,  // the data file holds only the entries from before
  Partial,   // a data file begun for an empty category, not finished
  Done,      // the data file begins with every new entry
};

Progress ProgressOf(std::string_view dataFile, CategoryRecords records) {
  if (!FileExists(dataFile)) return Progress::Absent;
  DosFile file;
  IoCheck(file.OpenExisting(dataFile));
  off_t length = 0;
  IoCheck(file.Length(length));
  BlockReader data(ReadingFile(file), 0, static_cast<std::uint64_t>(length));
  std::uint64_t matched = 0;
  Progress progress = Progress::Done;
  while (const std::uint8_t* record = records.Next()) {
    const std::span<const std::uint8_t> stored = data.Take(kRecordSize);
    if (!std::equal(stored.begin(), stored.end(), record)) {
      progress = Progress::NotBegun;
      break;
    }
    matched += stored.size();
    if (stored.size() < static_cast<std::size_t>(kRecordSize)) {
      progress = matched == 0 ? Progress::NotBegun : Progress::Partial;
      break;
    }
  }
  IoCheck(file.Close());
  return progress;
}

// Each category rebuilt with its new entries in front, unless it has them
// already; then the journal goes.
void CarryOut(DosFile& journal, const JournalLayout& layout) {
  const ReadAt read = ReadingFile(journal);
  for (Category category : kAllCategories) {
    const std::size_t i = IndexOf(category);
    if (layout.counts[i] == 0) continue;
    const std::string_view dataFile = kDataFiles[i];
    const RecordStream records = [&](const RecordSink& sink) {
      CategoryRecords entries(read, layout, i);
      while (const std::uint8_t* record = entries.Next()) sink(RecordView(record));
    };
    switch (ProgressOf(dataFile, CategoryRecords(read, layout, i))) {
      case Progress::Done: break;
      // Only a rebuild in place, as an earlier version made it, leaves a
      // data file with part of the new entries: the category had none
      // before.
      case Progress::Absent:
      case Progress::Partial: PutInFront(dataFile, records, false); break;
      case Progress::NotBegun: PutInFront(dataFile, records); break;
    }
  }
  IoCheck(journal.Close());
  EraseFile(ImportJournalFile);
  MakeNamesDurable();
}

// Hands each entry in memory to the sink: the categories in the order of
// Category, each one's entries in their order.
void ForEachEntry(const ImportEntries& entries, const ImportSink& sink) {
  for (Category category : kAllCategories)
    for (const AddressRecord& record : entries[IndexOf(category)]) sink(category, record.View());
}

}  // namespace

std::string EncodeImportJournal(const ImportEntries& entries) {
  std::string bytes;
  JournalEncoder encoder([&bytes](std::span<const std::uint8_t> block) { bytes.append(block.begin(), block.end()); });
  ForEachEntry(entries, [&encoder](Category category, RecordView record) { encoder.Add(category, record); });
  encoder.Finish();
  return bytes;
}

std::uint64_t ImportJournalSize(std::uint64_t entries) {
  return kHeadSize + entries * kTaggedSize + kCountsSize + kChecksumSize;
}

std::optional<ImportEntries> DecodeImportJournal(std::span<const std::uint8_t> bytes) {
  const ReadAt read = ReadingMemory(bytes);
  const std::optional<JournalLayout> layout = WholeLayoutOf(read, bytes.size());
  if (!layout) return std::nullopt;
  ImportEntries entries;
  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    CategoryRecords records(read, *layout, i);
    while (const std::uint8_t* record = records.Next()) entries[i].push_back(AddressRecord(RecordView(record)));
  }
  return entries;
}

void ImportIntoCategories(const ImportCounts& counts, const ImportStream& entries) {
  bool any = false;
  for (Category category : kAllCategories)
    if (counts[IndexOf(category)] > 0) {
      // Before the journal decides anything, as Add stops before its form.
      RefuseNoPlainFile(kDataFiles[IndexOf(category)]);
      any = true;
    }
  if (!any) return;
  // No journal is left: the recovery before this carried any out.
  if (std::optional<std::string> left = FindDirectoryEntry(ImportJournalFile)) RaiseFailure(Failure{kAccessDenied, *left});
  DosFile draft;
  IoCheck(draft.Create(ImportJournalDraft));
  JournalEncoder encoder([&draft](std::span<const std::uint8_t> block) { IoCheck(draft.Write(block.data(), block.size())); });
  entries([&encoder](Category category, RecordView record) { encoder.Add(category, record); });
  encoder.Finish();
  if (encoder.Counts() != counts) throw std::logic_error("the import's entries are not those it counted");
  IoCheck(draft.Sync());
  IoCheck(draft.Close());
  IoCheck(RenameFile(ImportJournalDraft, ImportJournalFile));
  MakeNamesDurable();
  DosFile journal;
  IoCheck(journal.OpenExisting(ImportJournalFile));
  CarryOut(journal, Version3Layout(counts));
}

void ImportIntoCategories(const ImportEntries& entries) {
  ImportCounts counts{};
  for (std::size_t i = 0; i < kCategoryCount; ++i) counts[i] = static_cast<std::uint32_t>(entries[i].size());
  ImportIntoCategories(counts, [&entries](const ImportSink& sink) { ForEachEntry(entries, sink); });
}

bool FinishStoppedImport() {
  if (FileExists(ImportJournalDraft)) {
    EraseFile(ImportJournalDraft);
    MakeNamesDurable();
  }
  if (!FileExists(ImportJournalFile)) return false;
  DosFile file;
  Failure opened = file.OpenExisting(ImportJournalFile);
  // A journal that may not be written is none of ours, and goes like one
  // that is not whole.
  if (opened.code != kAccessDenied) IoCheck(std::move(opened));
  std::optional<JournalLayout> layout;
  if (file.IsOpen()) {
    off_t length = 0;
    IoCheck(file.Length(length));
    layout = WholeLayoutOf(ReadingFile(file), static_cast<std::uint64_t>(length));
  }
  if (!layout) {
    if (file.IsOpen()) IoCheck(file.Close());
    // Renamed into place only once whole and on disk, so this is no
    // journal an import wrote; the data files hold whole entries whatever
    // it was.
    EraseFile(ImportJournalFile);
    MakeNamesDurable();
    return false;
  }
  CarryOut(file, *layout);
  return true;
}

}  // namespace orbilex
