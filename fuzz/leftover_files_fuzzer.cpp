// What a stopped Add or Delete may leave, and files that only look like it:
// a scratch file, an owner marker (a whole one built from the input, or
// arbitrary bytes) and the data file of the marker's category, each of any
// content, then the start-up recovery.
//
// Rules checked: the recovery runs through; it leaves no scratch file and
// no marker; the scratch file's bytes end up kept whole under the first
// kept name, or rebuilt into the marker's category (after the new entry
// where the marker has one), or dropped only where the marker says the
// data file is complete; the other categories' files never change; a
// second recovery changes nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "addressbook/category_table.h"
#include "records/owner_marker.h"
#include "addressbook/book_access.h"
#include "console/text_screen.h"
#include "fuzz_check.h"
#include "support/failure.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

// Answers every key wait with a space; the recovery waits at most once.
class AnsweringBackend : public ScreenBackend {
 public:
  void Update(const DisplayState&) override {}
  KeyStroke WaitKey() override {
    FUZZ_CHECK(++waits_ <= 1);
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

std::string OtherFile(Category category) { return "stored in " + std::string(ProfileOf(category).dataFile); }

void Recover() {
  TakeFailure();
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

  std::optional<std::string> marker;
  if (flags & 2) {
    if (flags & 4) {
      // A whole marker of the format, whatever its fields say.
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
    } else {
      marker = Take(data, size, markerLength);
    }
  }
  const std::optional<OwnerMarker> decoded =
      marker ? DecodeOwnerMarker(std::span(reinterpret_cast<const std::uint8_t*>(marker->data()), marker->size()))
             : std::nullopt;
  const Category owner = decoded ? decoded->category : kAllCategories[shape & 3];
  const std::string dataFile(ProfileOf(owner).dataFile);
  const std::optional<std::string> before =
      (flags & 8) ? std::optional(std::string(reinterpret_cast<const char*>(data), size)) : std::nullopt;

  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  if (scratch) fs.PutFile(std::string(ScratchFile), *scratch);
  if (marker) fs.PutFile(std::string(OwnerMarkerFile), *marker);
  if (before) fs.PutFile(dataFile, *before);
  for (Category category : kAllCategories)
    if (category != owner) fs.PutFile(std::string(ProfileOf(category).dataFile), OtherFile(category));
  AnsweringBackend backend;
  InitTextScreen(backend);

  Recover();

  FUZZ_CHECK(!fs.Has(std::string(ScratchFile)) && !fs.Has(std::string(OwnerMarkerFile)));
  for (Category category : kAllCategories)
    if (category != owner) FUZZ_CHECK(fs.Contents(std::string(ProfileOf(category).dataFile)) == OtherFile(category));
  const std::optional<std::string> after = fs.Contents(dataFile);
  const bool rebuilding = decoded && (decoded->phase == RebuildPhase::Rebuilding ||
                                      decoded->phase == RebuildPhase::AddingEntry);
  const bool wholeScratch = scratch && !scratch->empty() && scratch->size() % kRecordSize == 0;
  const bool fromScratch = rebuilding && decoded->scratchUsed && wholeScratch;
  // Where the scratch file's bytes went.
  if (scratch) {
    const bool dropped = decoded && (decoded->phase == RebuildPhase::CopyingOut ||
                                     decoded->phase == RebuildPhase::Filtered);
    FUZZ_CHECK(fs.Has("ORBLEX.K00") == !(fromScratch || dropped));
    if (!fromScratch && !dropped) FUZZ_CHECK(fs.Contents("ORBLEX.K00") == *scratch);
  }
  // What the data file holds.
  if (fromScratch || (rebuilding && !decoded->scratchUsed && decoded->newEntry)) {
    std::string expected = fromScratch ? *scratch : std::string();
    if (decoded->newEntry) {
      const AddressRecord::Bytes& entry = decoded->newEntry->Stored();
      expected.insert(0, std::string(entry.begin(), entry.end()));
    }
    FUZZ_CHECK(after == expected);
  } else if (decoded && decoded->phase != RebuildPhase::CopyingOut && before && before->empty()) {
    // An empty data file that the marker's own rebuild left goes.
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
  TakeFailure();
  return 0;
}
