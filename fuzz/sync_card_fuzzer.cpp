// A card file of any bytes in a vdir that was in step with a small book,
// synced in memory: the sync runs through; a card refused as a whole
// leaves both sides as they were; any other gives the book its entries
// and nothing else. Then the first entry it gave is deleted in the book
// and synced again: the card loses that EMAIL (or goes, when it held
// nothing else) and still reads as a card. A sync after each changes
// nothing.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "exchange/vdir_cards.h"
#include "fuzz_check.h"
#include "records/address_file.h"
#include "records/category_storage.h"
#include "shell/command_line.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

const std::string kEmail(StorageOf(Category::Email).dataFile);
const std::string kCard = "cards/fuzz.vcf";

std::FILE* Discard() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// The mode's exit code and what it said.
int Run(const std::vector<std::string>& arguments, std::string& said) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* err = open_memstream(&text, &length);
  const int code = RunCommandLine(arguments, [] { return 0; }, CommandStreams{stdin, Discard(), err});
  std::fclose(err);
  said.assign(text, length);
  std::free(text);
  return code;
}

std::string Bytes(const AddressRecord& record) { return std::string(record.Stored().begin(), record.Stored().end()); }

// The book's records, each as its bytes, in order.
std::vector<std::string> Book(const testkit::FaultFileSystem& fs) {
  std::vector<std::string> records;
  const std::string bytes = fs.Contents(kEmail).value_or("");
  FUZZ_CHECK(bytes.size() % kRecordSize == 0);
  for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) records.push_back(bytes.substr(at, kRecordSize));
  return records;
}

// A sync in step: it changes nothing and says so.
void InStep(testkit::FaultFileSystem& fs) {
  const auto before = fs.Names();
  const auto book = fs.Contents(kEmail), card = fs.Contents(kCard);
  std::string said;
  FUZZ_CHECK(Run({"sync", "cards"}, said) == 0);
  FUZZ_CHECK(said.find("the book: 0 added, 0 removed; the cards: 0 new, 0 changed, 0 deleted; 0 refused") !=
             std::string::npos);
  FUZZ_CHECK(fs.Contents(kEmail) == book && fs.Contents(kCard) == card);
  for (const std::string& name : fs.Names()) FUZZ_CHECK(name != "ORBLEX.SY$" && !name.ends_with(".orblex-new"));
  (void)before;
}

}  // namespace
}  // namespace orbilex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbilex;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  const AddressRecord old = AddressRecord::Make("old@example.org", "Old");
  fs.PutFile(kEmail, Bytes(old));
  fs.PutDirectory("cards");
  std::string said;
  FUZZ_CHECK(Run({"sync", "cards"}, said) == 0);
  const std::vector<std::string> before = Book(fs);

  fs.PutFile(kCard, bytes);
  const CardReading reading = ReadCard(bytes, {});
  const int code = Run({"sync", "cards"}, said);
  FUZZ_CHECK(code == (reading.Refused() ? 1 : 0));
  FUZZ_CHECK(fs.Contents(kCard) == bytes);
  const std::vector<std::string> after = Book(fs);
  if (reading.error) {
    FUZZ_CHECK(after == before);
    InStep(fs);
    return 0;
  }
  // The card's entries in front of the old book, each once, in its order.
  std::vector<std::string> expected;
  std::set<std::string> seen(before.begin(), before.end());
  for (const AddressRecord& entry : reading.Records())
    if (seen.insert(Bytes(entry)).second) expected.push_back(Bytes(entry));
  expected.insert(expected.end(), before.begin(), before.end());
  FUZZ_CHECK(after == expected);
  InStep(fs);
  if (reading.entries.empty()) return 0;

  // The first entry the card gave, deleted in the book.
  const std::string gone = Bytes(reading.entries.front().record);
  std::string book;
  for (const std::string& record : Book(fs))
    if (record != gone) book += record;
  fs.PutFile(kEmail, book);
  FUZZ_CHECK(Run({"sync", "cards"}, said) == 0);
  if (const std::optional<std::string> edited = fs.Contents(kCard)) {
    const CardReading left = ReadCard(*edited, {});
    FUZZ_CHECK(!left.error);
    for (const CardEntry& entry : left.entries) FUZZ_CHECK(Bytes(entry.record) != gone);
  } else {
    FUZZ_CHECK(HoldsOnlyTheEssentials(bytes));
  }
  for (const std::string& record : Book(fs)) FUZZ_CHECK(record != gone);
  InStep(fs);
  return 0;
}
