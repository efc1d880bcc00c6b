#include "records/import_journal.h"

#include <algorithm>
#include <cstring>

#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "records/owner_marker.h"
#include "records/record_codec.h"
#include "support/dos_file.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::string_view kMagic = "ORBLXIMP";
constexpr std::uint8_t kFormatVersion = 2;
constexpr std::uint8_t kVersion1 = 1;
constexpr std::size_t kVersionAt = 8, kCategoryCountAt = 9;
// A journal of version 1 has no number of categories: it holds the counts
// of the four that the program which wrote it had.
constexpr std::size_t kVersion1Categories = 4;
static_assert(kCategoryCount <= 0xFF, "the number of categories is written in one byte");
// A journal longer than this is none of ours: no import gets near it.
constexpr off_t kLongestJournal = off_t{1} << 30;

std::string BytesOf(const std::vector<AddressRecord>& records) {
  std::string bytes;
  bytes.reserve(records.size() * kRecordSize);
  for (const AddressRecord& record : records)
    bytes.append(reinterpret_cast<const char*>(record.Stored().data()), kRecordSize);
  return bytes;
}

// How many counts a journal holds and where they begin, as its version
// tells; nothing unless it is a journal of a version known.
struct JournalHead {
  std::size_t categories;
  std::size_t countsAt;
};

std::optional<JournalHead> HeadOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= kCategoryCountAt || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return std::nullopt;
  switch (bytes[kVersionAt]) {
    case kVersion1: return JournalHead{kVersion1Categories, kVersionAt + 1};
    case kFormatVersion: return JournalHead{bytes[kCategoryCountAt], kCategoryCountAt + 1};
    default: return std::nullopt;
  }
}

// How far the import has got with one category.
enum class Progress {
  Absent,    // no data file: the category is empty
  NotBegun,  // the data file holds only the entries from before
  Partial,   // a data file begun for an empty category, not finished
  Done,      // the data file begins with every new entry
};

Progress ProgressOf(std::string_view dataFile, const std::string& newBytes) {
  if (!FileExists(dataFile)) return Progress::Absent;
  DosFile file;
  IoCheck(file.OpenExisting(dataFile));
  off_t length = 0;
  IoCheck(file.Length(length));
  std::string head(static_cast<std::size_t>(std::min<off_t>(length, static_cast<off_t>(newBytes.size()))), '\0');
  std::size_t got = 0;
  IoCheck(file.Read(head.data(), head.size(), got));
  IoCheck(file.Close());
  head.resize(got);
  if (head.empty() || newBytes.compare(0, head.size(), head) != 0) return Progress::NotBegun;
  return head.size() == newBytes.size() ? Progress::Done : Progress::Partial;
}

void CarryOut(const ImportEntries& entries) {
  for (Category category : kAllCategories) {
    const std::vector<AddressRecord>& records = entries[IndexOf(category)];
    if (records.empty()) continue;
    const std::string_view dataFile = kDataFiles[IndexOf(category)];
    switch (ProgressOf(dataFile, BytesOf(records))) {
      case Progress::Done: break;
      // Only a rebuild in place, as an earlier version made it, leaves a
      // data file with part of the new entries: the category had none
      // before.
      case Progress::Absent:
      case Progress::Partial: PutInFront(dataFile, records, false); break;
      case Progress::NotBegun: PutInFront(dataFile, records); break;
    }
  }
  EraseFile(ImportJournalFile);
  MakeNamesDurable();
}

}  // namespace

std::string EncodeImportJournal(const ImportEntries& entries) {
  std::string bytes(kMagic);
  bytes += static_cast<char>(kFormatVersion);
  bytes += static_cast<char>(kCategoryCount);
  for (const std::vector<AddressRecord>& records : entries)
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(records.size()));
  for (const std::vector<AddressRecord>& records : entries) bytes += BytesOf(records);
  AppendSeal(bytes);
  return bytes;
}

std::optional<ImportEntries> DecodeImportJournal(std::span<const std::uint8_t> bytes) {
  const std::optional<JournalHead> head = HeadOf(bytes);
  // A journal of other categories than these is not misread as theirs.
  if (!head || head->categories != kCategoryCount) return std::nullopt;
  const std::size_t entriesAt = head->countsAt + 4 * kCategoryCount;
  if (bytes.size() < entriesAt + kChecksumSize) return std::nullopt;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < kCategoryCount; ++i) total += LittleEndianAt(bytes, head->countsAt + 4 * i);
  if (bytes.size() != entriesAt + total * kRecordSize + kChecksumSize) return std::nullopt;
  if (!IsSealedRecord(bytes)) return std::nullopt;
  ImportEntries entries;
  std::size_t at = entriesAt;
  for (std::size_t i = 0; i < kCategoryCount; ++i)
    for (std::uint32_t n = LittleEndianAt(bytes, head->countsAt + 4 * i); n > 0; --n, at += kRecordSize) {
      AddressRecord record;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, record.Stored().begin());
      if (!IsStoredEntry(record)) return std::nullopt;
      entries[i].push_back(record);
    }
  return entries;
}

void ImportIntoCategories(const ImportEntries& entries) {
  bool any = false;
  for (Category category : kAllCategories)
    if (!entries[IndexOf(category)].empty()) {
      // Before the journal decides anything, as Add stops before its form.
      RefuseNoPlainFile(kDataFiles[IndexOf(category)]);
      any = true;
    }
  if (!any) return;
  // No journal is left: the recovery before this carried any out.
  if (std::optional<std::string> left = FindDirectoryEntry(ImportJournalFile)) RaiseFailure(Failure{kAccessDenied, *left});
  const std::string bytes = EncodeImportJournal(entries);
  DosFile draft;
  IoCheck(draft.Create(ImportJournalDraft));
  IoCheck(draft.Write(bytes.data(), bytes.size()));
  IoCheck(draft.Sync());
  IoCheck(draft.Close());
  IoCheck(RenameFile(ImportJournalDraft, ImportJournalFile));
  MakeNamesDurable();
  CarryOut(entries);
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
  off_t length = 0;
  if (file.IsOpen()) IoCheck(file.Length(length));
  std::optional<ImportEntries> entries;
  if (file.IsOpen() && length <= kLongestJournal) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    IoCheck(file.Read(bytes.data(), bytes.size(), got));
    bytes.resize(got);
    entries = DecodeImportJournal(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  if (file.IsOpen()) IoCheck(file.Close());
  if (!entries) {
    // Renamed into place only once whole and on disk, so this is no
    // journal an import wrote; the data files hold whole entries whatever
    // it was.
    EraseFile(ImportJournalFile);
    MakeNamesDurable();
    return false;
  }
  CarryOut(*entries);
  return true;
}

}  // namespace orbilex
