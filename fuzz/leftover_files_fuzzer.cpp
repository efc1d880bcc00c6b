// What a stopped Add or Delete may leave, and files that only look like it:
// a scratch file (and others of its name spelled otherwise), an owner
// marker (a whole record built from the input, with or without a second
// slot of any bytes, or arbitrary bytes) and the data file of the marker's
// category, each of any content, in a directory that can or cannot be
// written; then the start-up recovery.
//
// Rules checked: the recovery runs through; in a directory that cannot be
// written it changes nothing; otherwise it leaves no scratch file and no
// marker; the bytes of every scratch file but the rebuild's own are kept
// whole under a kept name; the rebuild's own are rebuilt into the marker's
// category (after the new entry where the marker has one), kept whole, or
// dropped only where the marker says the data file is complete; an empty
// data file that a rebuild left goes; the other categories' files never
// change; a second recovery changes nothing.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "addressbook/category_table.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "addressbook/book_access.h"
#include "console/text_screen.h"
#include "fuzz_check.h"
#include "support/failure.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

// Answers every key wait with a space; each recovery tells at most what it
// did of the files it found, one box each.
class AnsweringBackend : public ScreenBackend {
 public:
  void Update(const DisplayState&) override {}
  KeyStroke WaitKey() override {
    FUZZ_CHECK(++waits_ <= 16);
    return KeyStroke{' ', 57};
  }
  void DiscardKeys() override {}
  void Bell() override {}

 private:
  int waits_ = 0;
};

std::string Take(const std::uint8_t*& data, std::size_t& size, std::size_t wanted) {
  wanted = std::min(wanted, size);
  std::string part(reinterpret_cast<const char*>(data), wanted);
  data += wanted;
  size -= wanted;
  return part;
}

// "ORBLEX.$$$" in any letter case.
bool IsScratchSpelling(const std::string& name) {
  if (name.size() != ScratchFile.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != ScratchFile[i]) return false;
  return true;
}

std::string OtherFile(Category category) { return "stored in " + std::string(StorageOf(category).dataFile); }

void Recover() {
  try {
    RecoverAtStartUpAndTell();
  } catch (const ProgramExit& exit) {
    std::fprintf(stderr, "the recovery stopped with %d\n", exit.exitCode);
    std::abort();
  }
}

}  // namespace
}  // namespace orbilex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbilex;
  if (size < 4) return 0;
  const std::uint8_t flags = data[0], shape = data[1];
  const std::size_t scratchLength = data[2] * 4u, markerLength = data[3];
  data += 4;
  size -= 4;
  const std::optional<std::string> scratch =
      (flags & 1) ? std::optional(Take(data, size, scratchLength)) : std::nullopt;
  // Other spellings of the scratch file's name, each with bytes of its own.
  std::vector<std::pair<std::string, std::string>> others;
  if (flags & 16) others.emplace_back("orblex.$$$", Take(data, size, scratchLength / 2) + "l");
  if (flags & 32) others.emplace_back("Orblex.$$$", Take(data, size, scratchLength / 3) + "m");
  const bool readOnly = (flags & 64) != 0;

  std::optional<std::string> marker;
  if (flags & 2) {
    if (flags & 4) {
      // A whole record of the format, whatever its fields say.
      OwnerMarker fields;
      fields.category = kAllCategories[shape & 3];
      fields.operation = (shape & 4) ? RebuildOperation::Delete : RebuildOperation::Add;
      fields.phase = static_cast<RebuildPhase>(1 + ((shape >> 3) & 3));
      fields.scratchUsed = (shape & 32) != 0;
      if (shape & 64) {
        const std::string entry = Take(data, size, kRecordSize) + std::string(kRecordSize, '\0');
        AddressRecord record;
        std::copy_n(entry.begin(), kRecordSize, record.Stored().begin());
        fields.newEntry = record;
      }
      const OwnerMarkerBytes bytes = EncodeOwnerMarker(fields);
      marker = std::string(bytes.begin(), bytes.end());
      // A second slot of any bytes (a torn record, or none at all).
      if (flags & 128) *marker += Take(data, size, kOwnerMarkerSize);
    } else {
      marker = Take(data, size, markerLength);
    }
  }
  const std::optional<OwnerMarker> decoded =
      marker ? DecodeOwnerMarkerFile(std::span(reinterpret_cast<const std::uint8_t*>(marker->data()), marker->size()))
             : std::nullopt;
  const Category owner = decoded ? decoded->category : kAllCategories[shape & 3];
  const std::string dataFile(StorageOf(owner).dataFile);
  const std::optional<std::string> before =
      (flags & 8) ? std::optional(std::string(reinterpret_cast<const char*>(data), size)) : std::nullopt;

  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  if (scratch) fs.PutFile(std::string(ScratchFile), *scratch);
  for (const auto& [name, bytes] : others) fs.PutFile(name, bytes);
  if (marker) fs.PutFile(std::string(OwnerMarkerFile), *marker);
  if (before) fs.PutFile(dataFile, *before);
  for (Category category : kAllCategories)
    if (category != owner) fs.PutFile(std::string(StorageOf(category).dataFile), OtherFile(category));
  fs.SetDirectoryWritable(!readOnly);
  AnsweringBackend backend;
  InitTextScreen(backend);
  std::vector<std::string> namesBefore = fs.Names();
  std::vector<std::string> contentsBefore;
  for (const std::string& name : namesBefore) contentsBefore.push_back(fs.Contents(name).value_or(""));

  Recover();

  const bool leftOver = scratch || marker || !others.empty();
  if (readOnly && leftOver) {
    FUZZ_CHECK(fs.Names() == namesBefore);
    for (std::size_t i = 0; i < namesBefore.size(); ++i) FUZZ_CHECK(fs.Contents(namesBefore[i]) == contentsBefore[i]);
    return 0;
  }
  for (const std::string& name : fs.Names()) FUZZ_CHECK(!IsScratchSpelling(name));
  FUZZ_CHECK(!fs.Has(std::string(OwnerMarkerFile)));
  for (Category category : kAllCategories)
    if (category != owner) FUZZ_CHECK(fs.Contents(std::string(StorageOf(category).dataFile)) == OtherFile(category));
  const std::optional<std::string> after = fs.Contents(dataFile);
  // The rebuild's own scratch file, where the marker says it used one: the
  // exact spelling, or else the one spelling there is.
  std::optional<std::string> own;
  std::vector<std::string> ownerless;
  for (const auto& [name, bytes] : others) ownerless.push_back(bytes);
  if (decoded && decoded->scratchUsed) {
    if (scratch) {
      own = scratch;
    } else if (others.size() == 1) {
      own = others.front().second;
      ownerless.clear();
    }
  } else if (scratch) {
    ownerless.push_back(*scratch);
  }
  const bool rebuilding = decoded && (decoded->phase == RebuildPhase::Rebuilding ||
                                      decoded->phase == RebuildPhase::AddingEntry);
  const bool wholeScratch = own && !own->empty() && own->size() % kRecordSize == 0;
  const bool fromScratch = rebuilding && wholeScratch;
  const bool dropped = own && (decoded->phase == RebuildPhase::CopyingOut || decoded->phase == RebuildPhase::Filtered);
  // Where the scratch files' bytes went: every one that was not the
  // rebuild's own, or could not be used, is kept whole.
  std::vector<std::string> kept;
  for (const std::string& name : fs.Names())
    if (name.starts_with("ORBLEX.K")) kept.push_back(*fs.Contents(name));
  if (own && !fromScratch && !dropped) ownerless.push_back(*own);
  std::sort(kept.begin(), kept.end());
  std::sort(ownerless.begin(), ownerless.end());
  FUZZ_CHECK(kept == ownerless);
  // What the data file holds.
  if (fromScratch || (rebuilding && !decoded->scratchUsed && decoded->newEntry)) {
    std::string expected = fromScratch ? *own : std::string();
    if (decoded->newEntry) {
      const AddressRecord::Bytes& entry = decoded->newEntry->Stored();
      expected.insert(0, std::string(entry.begin(), entry.end()));
    }
    FUZZ_CHECK(after == expected);
  } else if (leftOver && before && before->empty() && (!decoded || decoded->phase != RebuildPhase::CopyingOut)) {
    // An empty data file that a rebuild left goes.
    FUZZ_CHECK(!after);
  } else {
    FUZZ_CHECK(after == before);
  }

  const std::vector<std::string> names = fs.Names();
  std::vector<std::string> contents;
  for (const std::string& name : names) contents.push_back(fs.Contents(name).value_or(""));
  fs.Restart();
  Recover();
  FUZZ_CHECK(fs.Names() == names);
  for (std::size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(fs.Contents(names[i]) == contents[i]);
  return 0;
}
