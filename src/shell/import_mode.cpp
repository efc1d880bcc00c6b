#include "shell/import_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "exchange/entry_rules.h"
#include "exchange/exchange_text.h"
#include "records/category_storage.h"
#include "records/import_journal.h"
#include "shell/command_books.h"
#include "support/dos_file.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

struct Item {
  enum class Outcome { Refused, Stored, AlreadyStored, Earlier };
  std::size_t source;
  ReadEntry entry;
  Admission admission;
  Outcome outcome = Outcome::Refused;
  std::size_t earlier = 0;  // the item it repeats
};

// The key of an entry among those of all categories: the category and the
// two texts.
std::string KeyOf(Category category, RecordView record) {
  const AddressRecord plain = AddressRecord::Make(record.Address(), record.Description());
  std::string key(1, static_cast<char>(IndexOf(category)));
  key.append(reinterpret_cast<const char*>(plain.Stored().data()), kRecordSize);
  return key;
}

// The entry as a message quotes it, as it stands: Say makes it safe to show.
// A value in a message: whole up to kShownLength characters, else its
// beginning and its length, so that a value of megabytes gives one short
// line. The length is the text's in the file (a reader keeps only its
// beginning of a long one).
constexpr std::size_t kShownLength = 80;
std::string Clipped(std::u32string_view text, std::size_t length) {
  length = std::max(length, text.size());
  if (length <= kShownLength) return Utf8Of(text);
  return Utf8Of(text.substr(0, kShownLength)) + "... (" + std::to_string(length) + " characters)";
}

std::string Shown(const ReadEntry& entry) {
  if (!entry.address.empty()) return Clipped(entry.address, entry.addressLength);
  std::string shown(1, '"');
  shown += Clipped(entry.description, entry.descriptionLength);
  shown += '"';
  return shown;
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

std::string PlaceOf(const std::vector<ImportSource>& sources, const Item& item) {
  return sources[item.source].name + ":" + std::to_string(item.entry.line);
}

// Marks each entry stored in its category, and each repeat of an earlier
// one; the others remain to be stored.
void SortOutRepeats(std::vector<Item>& items) {
  std::unordered_map<std::string, std::size_t> first;
  std::array<bool, kCategoryCount> wanted{};
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    if (!item.admission.category) continue;
    const auto [at, inserted] = first.emplace(KeyOf(*item.admission.category, item.admission.record.View()), i);
    item.outcome = inserted ? Item::Outcome::Stored : Item::Outcome::Earlier;
    item.earlier = at->second;
    wanted[IndexOf(*item.admission.category)] = true;
  }
  for (Category category : kAllCategories) {
    const std::string_view dataFile = StorageOf(category).dataFile;
    if (!wanted[IndexOf(category)] || !FileExists(dataFile)) continue;
    // Read as Add copies it out: a data file without a whole record stops
    // the import here, before anything is written.
    RecordFile data;
    data.OpenExisting(dataFile);
    do {
      const auto found = first.find(KeyOf(category, data.ReadRecordInPlace()));
      if (found != first.end()) items[found->second].outcome = Item::Outcome::AlreadyStored;
    } while (!data.AtEnd());
    data.Close();
  }
  // A repeat of an entry already stored is a skip of the same kind.
  for (Item& item : items)
    if (item.outcome == Item::Outcome::Earlier && items[item.earlier].outcome == Item::Outcome::AlreadyStored)
      item.outcome = Item::Outcome::AlreadyStored;
}

std::optional<std::string> ReadWhole(const std::string& name, const CommandStreams& streams, int& error) {
  std::string bytes;
  char buffer[65536];
  if (name == "-") {
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, streams.in)) > 0) bytes.append(buffer, got);
    if (std::ferror(streams.in)) {
      error = errno != 0 ? errno : EIO;
      return std::nullopt;
    }
    return bytes;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

int ImportSources(const std::vector<ImportSource>& sources, std::optional<ExchangeFormat> format,
                  const AdmitOptions& options, const CommandStreams& streams) {
  std::vector<Item> items;
  long filesRefused = 0;
  for (std::size_t source = 0; source < sources.size(); ++source) {
    const ExchangeFormat used = format.value_or(DetectFormat(sources[source].bytes));
    ReadResult read = ReadEntries(used, sources[source].bytes);
    if (read.error) {
      ++filesRefused;
      std::string place = sources[source].name + ":" + std::to_string(read.error->line);
      if (read.error->column > 0) place += ":" + std::to_string(read.error->column);
      Say(streams, place + ": not a " + std::string(FormatName(used)) + " file: " + read.error->message +
                       "; nothing is imported from it");
      continue;
    }
    for (ReadEntry& read : read.entries)
      for (ReadEntry& entry : OneEntryPerAddress(std::move(read))) {
        Item item{source, std::move(entry), {}};
        item.admission = Admit(item.entry, options);
        items.push_back(std::move(item));
      }
  }

  // The lock covers the file work: the test against what is stored and the
  // change. What is said of each entry waits until the lock is let go, so
  // that a slow standard error keeps no other copy waiting.
  AddressBookLock lock;
  OnStandardError callbacks(streams);
  HoldAddressBooks(lock, LockMode::Exclusive, callbacks);
  SortOutRepeats(items);

  ImportEntries entries;
  for (const Item& item : items)
    if (item.outcome == Item::Outcome::Stored) entries[IndexOf(*item.admission.category)].push_back(item.admission.record);
  ImportIntoCategories(entries);
  lock.Release();

  long stored = 0, skipped = 0, refused = 0;
  for (const Item& item : items) {
    const std::string place = PlaceOf(sources, item);
    switch (item.outcome) {
      case Item::Outcome::Refused:
        ++refused;
        Say(streams, place + ": refused, " + item.admission.refusal + ": " + Shown(item.entry));
        break;
      case Item::Outcome::AlreadyStored:
        ++skipped;
        Say(streams, place + ": skipped, already stored: " + Shown(item.entry));
        break;
      case Item::Outcome::Earlier:
        ++skipped;
        Say(streams, place + ": skipped, the same as " + PlaceOf(sources, items[item.earlier]) + ": " +
                         Shown(item.entry));
        break;
      case Item::Outcome::Stored:
        ++stored;
        if (item.admission.httpsMadeHttp) Say(streams, place + ": stored under http://: " + Shown(item.entry));
        if (!item.admission.lookAlikes.empty())
          Say(streams, place + ": stored with look-alikes (" + LookAlikesShown(item.admission) + "): " + Shown(item.entry));
        break;
    }
  }

  std::string counts = std::to_string(stored) + " stored, " + std::to_string(skipped) +
                       " skipped as already there, " + std::to_string(refused) + " refused";
  if (filesRefused > 0) counts += ", " + std::to_string(filesRefused) + (filesRefused == 1 ? " file" : " files") + " refused";
  Say(streams, "import: " + counts);
  return refused == 0 && filesRefused == 0 ? 0 : 1;
}

int RunImport(const CommandLine& command, const CommandStreams& streams) {
  std::vector<ImportSource> sources;
  for (const std::string& name : command.files) {
    int error = 0;
    std::optional<std::string> bytes = ReadWhole(name, streams, error);
    const std::string shown = name == "-" ? "(standard input)" : name;
    if (!bytes) {
      Say(streams, shown + ": " + std::strerror(error));
      return FailureFromErrno(error);
    }
    sources.push_back({shown, std::move(*bytes)});
  }
  return ImportSources(sources, command.importFormat, AdmitOptions{command.httpsAsHttp, command.approximate}, streams);
}

}  // namespace orbilex
