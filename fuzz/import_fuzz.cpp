/*
 * Seeds the e-mail and www data files with one old record each, reads the input directly with
 * ReadEntries, and uses that result to decide which outcome the import must have. The same bytes
 * are also read in pieces, and both readings must agree. After a readable input the data files are
 * checked record by record, then exported and imported again over themselves. Import and Export
 * run the command code on memory streams, so that its text can be examined.
 */
#include "import_fuzz.h"

#include <cstdio>
#include <string>

#include "addressbook/category_table.h"
#include "fuzz_check.h"
#include "records/address_file.h"
#include "records/rebuild_recovery.h"
#include "shell/command_line.h"
#include "shell/import_mode.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

// Gives the record's raw stored bytes, so that file contents can be compared with it byte for
// byte.
std::string Record(std::string_view address, std::string_view description) {
  const AddressRecord record = AddressRecord::Make(address, description);
  return std::string(record.Stored().begin(), record.Stored().end());
}

const std::string kOldEmail = Record("old@example.org", "Old");
const std::string kOldWww = Record("old.example/", "Old");

// Opened once and kept for the life of the process, so repeated runs do not use up file handles.
std::FILE* Discard() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// The import of the bytes; its exit code.
int Import(ExchangeFormat format, const std::string& bytes, std::string& messages) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* err = open_memstream(&text, &length);
  const int code = ImportSources({{"fuzz", bytes}}, format, {}, CommandStreams{stdin, Discard(), err});
  // Closing the stream brings text and length up to date, so it must come before they are read;
  // the buffer is then the caller's to free.
  std::fclose(err);
  messages.assign(text, length);
  std::free(text);
  return code;
}

std::string Export(ExchangeFormat format) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  const int code = RunCommandLine({"export", "--format=" + std::string(FormatName(format))}, [] { return 0; },
                                  CommandStreams{stdin, out, Discard()});
  std::fclose(out);
  std::string bytes(text, length);
  std::free(text);
  FUZZ_CHECK(code == 0);
  return bytes;
}

// An entry the Add form could have taken into the category.
bool AddFormCouldTake(Category category, RecordView entry) {
  const CategoryStorage& storage = StorageOf(category);
  const std::string_view address = entry.Address(), description = entry.Description();
  if (address.empty() || static_cast<int>(address.size()) > storage.addressLimit) return false;
  if (static_cast<int>(description.size()) > kAddDescriptionLimit) return false;
  if (storage.addressNeedsAt && address.find('@') == std::string_view::npos) return false;
  // Codes 8, 13 and 27 are backspace, carriage return and escape; one in either field rules the
  // entry out. An empty description passes, an empty address does not.
  for (std::string_view text : {address, description})
    for (char c : text)
      if (c == 8 || c == 13 || c == 27) return false;
  return true;
}

bool SameEntry(const ReadEntry& a, const ReadEntry& b) {
  return a.line == b.line && a.address == b.address && a.description == b.description &&
         a.addressLength == b.addressLength && a.descriptionLength == b.descriptionLength && a.category == b.category &&
         a.link == b.link && a.refusal == b.refusal;
}

bool SameError(const std::optional<FormatError>& a, const std::optional<FormatError>& b) {
  // Two absent errors are equal. Presence is compared first, so b is dereferenced only when both
  // hold a value.
  return a.has_value() == b.has_value() &&
         (!a || (a->line == b->line && a->column == b->column && a->message == b->message));
}

// The reader gives the same handed the bytes in pieces of any size.
void CheckPieces(ExchangeFormat format, const std::string& bytes, const ReadResult& whole) {
  // Pieces are 1 to 13 bytes, fixed by the input's length so that a run can be repeated: 27 bytes
  // are read in twos.
  ByteSource source = ByteSource::OfBytesInPieces(bytes, 1 + bytes.size() % 13);
  std::vector<ReadEntry> entries;
  const StreamResult read = ReadEntries(format, source, [&entries](ReadEntry&& entry) { entries.push_back(std::move(entry)); });
  FUZZ_CHECK(read.systemError == 0);
  FUZZ_CHECK(SameError(read.error, whole.error));
  // After an error, the entries handed over before it are not compared.
  if (read.error) return;
  FUZZ_CHECK(entries.size() == whole.entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) FUZZ_CHECK(SameEntry(entries[i], whole.entries[i]));
}

}  // namespace

int FuzzImport(ExchangeFormat format, const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  const std::string email(StorageOf(Category::Email).dataFile), www(StorageOf(Category::Www).dataFile);
  fs.PutFile(email, kOldEmail);
  fs.PutFile(www, kOldWww);

  const ReadResult read = ReadEntries(format, bytes);
  CheckPieces(format, bytes, read);
  std::string messages;
  const int code = Import(format, bytes, messages);
  FUZZ_CHECK(code == 0 || code == 1);
  FUZZ_CHECK(!RebuildLeftOver());
  if (read.error) {
    FUZZ_CHECK(code == 1);
    // The full list of names is compared, so a newly created file fails too.
    FUZZ_CHECK(fs.Names() == (std::vector<std::string>{email, www}));
    FUZZ_CHECK(fs.Contents(email) == kOldEmail && fs.Contents(www) == kOldWww);
    return 0;
  }
  std::size_t stored = 0;
  for (Category category : kAllCategories) {
    const std::optional<std::string> contents = fs.Contents(std::string(StorageOf(category).dataFile));
    const std::string old = category == Category::Email ? kOldEmail : category == Category::Www ? kOldWww : "";
    if (!contents) {
      FUZZ_CHECK(old.empty());
      continue;
    }
    // Without an old record, an existing file must hold at least one record. This check also keeps
    // the subtraction below from wrapping.
    FUZZ_CHECK(contents->size() % kRecordSize == 0 && contents->size() >= old.size() + (old.empty() ? kRecordSize : 0));
    FUZZ_CHECK(contents->compare(contents->size() - old.size(), old.size(), old) == 0);
    // Stops short of the old record: a three-record e-mail file has two entries checked and adds
    // two to stored, which runs on across the categories.
    for (std::size_t at = 0; at + old.size() < contents->size(); at += kRecordSize, ++stored)
      FUZZ_CHECK(AddFormCouldTake(category, RecordView(reinterpret_cast<const std::uint8_t*>(contents->data() + at))));
  }
  FUZZ_CHECK(messages.find("import: " + std::to_string(stored) + " stored, ") != std::string::npos);

  // What was stored goes out and comes back in as nothing new.
  const std::string exported = Export(format);
  // Import replaces messages, so the search below cannot match the first run's text.
  FUZZ_CHECK(Import(format, exported, messages) == 0);
  FUZZ_CHECK(messages.find("import: 0 stored, ") != std::string::npos);
  return 0;
}

}  // namespace orbilex
