#include "shell/import_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exchange/entry_rules.h"
#include "exchange/exchange_text.h"
#include "records/category_storage.h"
#include "records/import_journal.h"
#include "shell/command_books.h"
#include "shell/import_messages.h"
#include "shell/new_entries.h"
#include "shell/shown_entry.h"
#include "support/ascii_case.h"
#include "support/dos_file.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

// Whether the entry as a message shows it is its stored record as
// ShownOfStored shows that: the file has the address as the category's
// prefix and the stored address, whole, in printable ASCII.
bool ShownAsStored(const ReadEntry& entry, Category category, RecordView record) {
  const std::string_view prefix = StorageOf(category).addressPrefix, address = record.Address();
  const std::u32string_view given = entry.address;
  if (given.empty() || entry.addressLength > given.size() || given.size() > kShownLength ||
      given.size() != prefix.size() + address.size())
    return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const char expected = i < prefix.size() ? prefix[i] : address[i - prefix.size()];
    if (given[i] < 0x20 || given[i] >= 0x7F || given[i] != static_cast<unsigned char>(expected)) return false;
  }
  return true;
}

// "— as -, … as ..." for the characters stored as their look-alikes.
std::string LookAlikesShown(const Admission& admission) {
  std::string shown;
  for (const auto& [character, lookAlike] : admission.lookAlikes) {
    if (!shown.empty()) shown += ", ";
    shown += Utf8Of({&character, 1}) + " as " + Utf8Of(TextOfStored(lookAlike));
  }
  return shown;
}

// What an import has read so far: the entries that may be stored, each
// once, and what is to be said of every entry.
struct ReadSoFar {
  NewEntries entries;
  ImportMessages messages;
};

// The entries taken and not yet looked up among those before them, in
// order. Each one's digest is known as it comes, and the memory its search
// begins at is fetched meanwhile: by its turn, some entries later, the
// search finds it at hand instead of waiting for it.
class WaitingEntries {
 public:
  explicit WaitingEntries(ReadSoFar& read) : read_(read) {}

  void Take(const ReadEntry& entry, EntryPlace place, const AdmitOptions& options) {
    if (count_ == kWaiting) TakeFirst();
    Waiting& waiting = ring_[(first_ + count_++) % kWaiting];
    const Admission admission = Admit(entry, options);
    waiting.place = place;
    if (!admission.category) {
      PutShown(waiting.shown, entry);
      waiting.coming.reset();
      waiting.notes = admission.refusal;
      return;
    }
    waiting.coming.emplace(read_.entries, *admission.category, admission.record.View());
    waiting.underHttp = admission.httpsMadeHttp;
    waiting.notes = LookAlikesShown(admission);
    // Its text as shown is made from its record when anything is said of
    // it, if it is the record's.
    waiting.quiet = !waiting.underHttp && waiting.notes.empty() &&
                    ShownAsStored(entry, *admission.category, admission.record.View());
    if (!waiting.quiet) PutShown(waiting.shown, entry);
  }

  // Every entry taken, looked up and its message written.
  void Finish() {
    while (count_ > 0) TakeFirst();
  }

 private:
  static constexpr std::size_t kWaiting = 16;
  struct Waiting {
    EntryPlace place;
    std::string shown;
    // An entry that may be stored; none for one refused.
    std::optional<NewEntries::Coming> coming;
    bool underHttp = false;
    // What is said of it: why it is refused, or the look-alikes it is
    // stored with.
    std::string notes;
    // Nothing is said of it if it is stored, and its text as shown is its
    // record's: it takes no place among the messages.
    bool quiet = false;
  };

  void TakeFirst() {
    const Waiting& waiting = ring_[first_];
    first_ = (first_ + 1) % kWaiting;
    --count_;
    const std::uint32_t newBefore = read_.entries.Count();
    if (!waiting.coming) {
      read_.messages.Refused(waiting.place, newBefore, waiting.notes, waiting.shown);
      return;
    }
    const NewEntries::Added added = read_.entries.Add(*waiting.coming, waiting.place);
    if (added.earlier) {
      read_.messages.Repeat(waiting.place, newBefore, added.number, added.place,
                            waiting.quiet ? ShownOfStored(waiting.coming->CategoryOf(), waiting.coming->Record())
                                          : waiting.shown);
    } else if (!waiting.quiet) {
      read_.messages.New(waiting.place, added.number, waiting.shown, waiting.underHttp, waiting.notes);
    }
  }

  ReadSoFar& read_;
  std::array<Waiting, kWaiting> ring_;
  std::size_t first_ = 0, count_ = 0;
};

// Each address of the entry as an entry of its own: only a mailto: link
// may have several, and only then is the entry taken apart.
void TakeEachAddress(ReadEntry&& entry, std::uint32_t input, const AdmitOptions& options, WaitingEntries& waiting) {
  if (!StartsWithIgnoringAsciiCase(entry.address, std::u32string_view(U"mailto:"))) {
    waiting.Take(entry, {input, entry.line}, options);
    return;
  }
  for (const ReadEntry& one : OneEntryPerAddress(std::move(entry))) waiting.Take(one, {input, one.line}, options);
}

// An input that cannot be opened or read ends the import before anything
// is changed, with the system's reason and the code of its error.
[[noreturn]] void InputFailed(const ImportSource& source, int error, const CommandStreams& streams) {
  Say(streams, source.name + ": " + std::strerror(error));
  throw ProgramExit{FailureFromErrno(error), std::nullopt};
}

// The input's file, open while it is read: standard input stays open.
class InputFile {
 public:
  InputFile(const ImportSource& source, const CommandStreams& streams) {
    if (source.path == "-") {
      fd_ = ::fileno(streams.in);
      return;
    }
    fd_ = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) InputFailed(source, errno, streams);
    owned_ = true;
  }
  ~InputFile() {
    if (owned_) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// Reads the entries of one input into what was read before it. An input
// not in its format leaves nothing of it behind (its entries, what was to
// be said of them): the line that says so is given back.
std::optional<std::string> ReadInput(const ImportSource& source, std::uint32_t input,
                                     std::optional<ExchangeFormat> format, const AdmitOptions& options,
                                     ReadSoFar& read, const CommandStreams& streams) {
  std::optional<InputFile> file;
  if (!source.path.empty()) file.emplace(source, streams);
  ByteSource bytes = file ? ByteSource::OfFile(file->Descriptor()) : ByteSource::OfBytes(source.bytes);
  const ExchangeFormat used = format.value_or(DetectFormat(bytes.Peek(kDetectBytes)));
  const std::uint32_t entriesBefore = read.entries.Count();
  const std::uint64_t messagesBefore = read.messages.Mark();
  WaitingEntries waiting(read);
  const StreamResult result =
      ReadEntries(used, bytes, [&](ReadEntry&& entry) { TakeEachAddress(std::move(entry), input, options, waiting); });
  waiting.Finish();
  if (result.systemError != 0) InputFailed(source, result.systemError, streams);
  if (!result.error) return std::nullopt;
  read.entries.ForgetFrom(entriesBefore);
  read.messages.ForgetFrom(messagesBefore);
  return ErrorPlace(source.name, *result.error) + ": not a " + std::string(FormatName(used)) + " file: " + result.error->message +
         "; nothing is imported from it";
}

// Marks each new entry that its category holds already, and takes it off
// the count of entries to store.
void MarkStoredAlready(NewEntries& entries, std::vector<bool>& stored, ImportCounts& counts) {
  for (Category category : kAllCategories) {
    const std::string_view dataFile = StorageOf(category).dataFile;
    if (entries.CountOf(category) == 0 || !FileExists(dataFile)) continue;
    // Read as Add copies it out: a data file without a whole record stops
    // the import here, before anything is written.
    RecordFile data;
    data.OpenExisting(dataFile);
    do {
      const std::optional<std::uint32_t> found = entries.Find(category, data.ReadRecordInPlace());
      if (found && !stored[*found]) {
        stored[*found] = true;
        --counts[IndexOf(category)];
      }
    } while (!data.AtEnd());
    data.Close();
  }
}

}  // namespace

int ImportSources(const std::vector<ImportSource>& sources, std::optional<ExchangeFormat> format,
                  const AdmitOptions& options, const CommandStreams& streams) {
  ReadSoFar read;
  std::vector<std::string> names, refusedInputs;
  for (std::uint32_t input = 0; input < sources.size(); ++input) {
    names.push_back(sources[input].name);
    if (std::optional<std::string> said = ReadInput(sources[input], input, format, options, read, streams))
      refusedInputs.push_back(std::move(*said));
  }
  for (const std::string& said : refusedInputs) Say(streams, said);

  // The lock covers the file work: the test against what is stored and the
  // change. What is said of each entry waits until the lock is let go, so
  // that a slow standard error keeps no other copy waiting.
  AddressBookLock lock;
  OnStandardError callbacks(streams);
  HoldAddressBooks(lock, LockMode::Exclusive, callbacks);
  std::vector<bool> storedAlready(read.entries.Count(), false);
  ImportCounts counts{};
  for (Category category : kAllCategories) counts[IndexOf(category)] = read.entries.CountOf(category);
  MarkStoredAlready(read.entries, storedAlready, counts);
  ImportIntoCategories(counts, [&read, &storedAlready](const ImportSink& sink) {
    read.entries.ForEach([&](std::uint32_t number, Category category, RecordView record) {
      if (!storedAlready[number]) sink(category, record);
    });
  });
  lock.Release();

  const ImportMessages::Counts said =
      read.messages.SayAll(names, read.entries, [&storedAlready](std::uint32_t number) { return storedAlready[number]; }, streams);
  const long filesRefused = static_cast<long>(refusedInputs.size());
  std::string line = std::to_string(said.stored) + " stored, " + std::to_string(said.skipped) +
                     " skipped as already there, " + std::to_string(said.refused) + " refused";
  if (filesRefused > 0) line += ", " + std::to_string(filesRefused) + (filesRefused == 1 ? " file" : " files") + " refused";
  Say(streams, "import: " + line);
  return said.refused == 0 && filesRefused == 0 ? 0 : 1;
}

int RunImport(const CommandLine& command, const CommandStreams& streams) {
  std::vector<ImportSource> sources;
  for (const std::string& name : command.files)
    sources.push_back({name == "-" ? "(standard input)" : name, {}, name});
  return ImportSources(sources, command.importFormat, AdmitOptions{command.httpsAsHttp, command.approximate}, streams);
}

}  // namespace orbilex
