#include "shell/sync_mode.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <unordered_set>

#include "exchange/exchange_text.h"
#include "exchange/sync_plan.h"
#include "exchange/vdir_cards.h"
#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "records/sync_state.h"
#include "shell/command_books.h"
#include "shell/shown_entry.h"
#include "support/canonical_path.h"
#include "support/dos_file.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

// A stamp younger than this, at the moment the vdir is listed, may not
// tell a later change of the same size apart (a file system's clock has
// a grain, up to two seconds on some): its card is read again next time.
constexpr std::int64_t kStampGrainSeconds = 2;

// An entry's stored bytes where its record lies: the plan's records
// outlive every table of them.
using Key = std::string_view;


std::string Shown(const AddressRecord& entry) { return ExportedUtf8(entry.Address()); }

// One card file of the vdir and what this sync knows of it (what it gives
// now is beside it, in the same place of cards_).
struct CardFile {
  const SyncedCard* before = nullptr;  // its record of the last sync
  std::optional<SyncedCard> record;    // what the new state keeps of it
};

// What the sync says, gathered while the lock is held and said after.
struct Report {
  std::vector<std::string> lines;
  long bookAdded = 0, bookRemoved = 0, cardsNew = 0, cardsChanged = 0, cardsDeleted = 0, refused = 0;
};

class Sync {
 public:
  Sync(const CommandLine& command, const SyncState* before)
      : vdir_(command.files.front()), reader_(vdir_), dryRun_(command.dryRun), options_{false, command.approximate} {
    previous_ = before != nullptr ? std::span<const SyncedCard>(before->cards) : std::span<const SyncedCard>();
  }

  void Run(Report& report);
  // The state after this sync; what the sync kept is moved into it.
  SyncState TakeState(const std::string& vdirPath);

 private:
  // The card of the last sync of that name, found from where the last
  // look left off: the cards are looked at in the order of their names, as
  // the state keeps them.
  const SyncedCard* BeforeNamed(const std::string& name);
  void Look(const std::string& name, Report& report);
  // The card file of that name that this sync looked at.
  CardFile& FileNamed(const std::string& name);
  bool Listed(const std::string& name) const;
  bool TrustedStamp(const CardStamp& stamp) const { return stamp.seconds + kStampGrainSeconds < listedAt_; }
  SyncedCard RecordOf(const std::string& name, const CardBytes& bytes, const CardDigest& digest, bool refused,
                      const std::vector<AddressRecord>& entries) const;
  std::vector<AddressRecord> ReadBook() const;
  void RemoveFromCard(const SyncPlan::CardRemoval& removal, Report& report);
  void WriteNewCard(const AddressRecord& entry, Report& report);
  void ChangeBook(const SyncPlan& plan, Report& report);

  std::string vdir_;
  VdirReader reader_;
  bool dryRun_;
  AdmitOptions options_;
  std::span<const SyncedCard> previous_;
  std::size_t nextBefore_ = 0;  // in previous_
  std::int64_t listedAt_ = 0;
  VdirListing listing_;
  // The cards looked at, in the order of their names; what each gives now
  // in the same place of cards_.
  std::vector<CardFile> files_;
  std::vector<CardNow> cards_;
  std::vector<SyncedCard> written_;  // the new cards
  std::set<std::string> taken_;      // the names this sync gave new cards
  bool vdirChanged_ = false;
  // A card of no record was left unread: what it gives is not known, so
  // no entry of the book gets a card this time that might double it.
  bool unreadNew_ = false;
};

const SyncedCard* Sync::BeforeNamed(const std::string& name) {
  while (nextBefore_ < previous_.size() && previous_[nextBefore_].name < name) ++nextBefore_;
  if (nextBefore_ < previous_.size() && previous_[nextBefore_].name == name) return &previous_[nextBefore_];
  return nullptr;
}

CardFile& Sync::FileNamed(const std::string& name) {
  const auto found = std::lower_bound(cards_.begin(), cards_.end(), name,
                                      [](const CardNow& card, const std::string& wanted) { return card.name < wanted; });
  return files_.at(static_cast<std::size_t>(found - cards_.begin()));
}

bool Sync::Listed(const std::string& name) const {
  return std::binary_search(listing_.cards.begin(), listing_.cards.end(), name);
}

void Sync::Look(const std::string& name, Report& report) {
  CardFile file;
  CardNow now;
  file.before = BeforeNamed(name);
  now.name = name;
  // Kept as it is: what it gave at the last sync stands, as its record.
  const auto keep = [&](CardNow::Kind kind) {
    now.kind = kind;
    now.entries = file.before->entries;
    file.record = *file.before;
  };
  const auto add = [&] {
    files_.push_back(std::move(file));
    cards_.push_back(std::move(now));
  };
  if (file.before != nullptr && file.before->stampTrusted) {
    // A name gone since the listing is no card.
    const std::optional<CardStamp> stamp = reader_.Stamp(name);
    if (!stamp) return;
    if (*stamp == file.before->stamp) {
      // The fast path: the stamp stands for the bytes, which are not read.
      keep(CardNow::Kind::Same);
      add();
      return;
    }
  }
  // A card of no record, or of a record whose stamp does not stand for its
  // bytes, is read at once: the read's stat gives its stamp.
  const CardBytes bytes = reader_.Read(name);
  if (bytes.outcome == CardBytes::Outcome::NoCard) return;
  if (bytes.outcome != CardBytes::Outcome::Read) {
    if (bytes.outcome == CardBytes::Outcome::Unsettled)
      report.lines.push_back(name + " changed while it was read: left for the next sync");
    // Left for the next sync: it stands for what it gave at the last one.
    if (file.before == nullptr) {
      if (bytes.outcome == CardBytes::Outcome::Unsettled) unreadNew_ = true;
      return;
    }
    keep(CardNow::Kind::Held);
    add();
    return;
  }
  const CardDigest digest = DigestOf(bytes.bytes);
  if (file.before != nullptr && file.before->digest == digest) {
    keep(CardNow::Kind::Same);
    file.record->stamp = bytes.stamp;
    file.record->stampTrusted = TrustedStamp(bytes.stamp);
    add();
    return;
  }
  const CardReading reading = ReadCard(bytes.bytes, options_);
  if (reading.error) {
    report.lines.push_back(ErrorPlace(name, *reading.error) + ": not a vcard file: " + reading.error->message + "; nothing is taken from it");
    ++report.refused;
    // Refused as a whole, it changes neither side: it stands for what it
    // gave at the last sync.
    now.kind = CardNow::Kind::Held;
    if (file.before != nullptr) now.entries = file.before->entries;
  } else {
    std::string shown;
    for (const CardRefusal& refusal : reading.refusals) {
      PutShown(shown, refusal.entry);
      report.lines.push_back(name + ":" + std::to_string(refusal.line) + ": refused, " + refusal.reasons + ": " +
                             shown);
      ++report.refused;
    }
    now.kind = file.before != nullptr ? CardNow::Kind::Changed : CardNow::Kind::Added;
    now.entries = reading.Records();
  }
  file.record = RecordOf(name, bytes, digest, reading.Refused(), now.entries);
  add();
}

SyncedCard Sync::RecordOf(const std::string& name, const CardBytes& bytes, const CardDigest& digest, bool refused,
                          const std::vector<AddressRecord>& entries) const {
  SyncedCard record;
  record.name = name;
  record.stamp = bytes.stamp;
  record.stampTrusted = TrustedStamp(bytes.stamp);
  record.refused = refused;
  record.digest = digest;
  record.entries = entries;
  return record;
}

std::vector<AddressRecord> Sync::ReadBook() const {
  std::vector<AddressRecord> book;
  const std::string_view dataFile = StorageOf(Category::Email).dataFile;
  if (!FileExists(dataFile)) return book;
  RecordFile data;
  data.OpenExisting(dataFile);
  while (!data.AtEnd()) book.emplace_back(data.ReadRecordInPlace());
  data.Close();
  return book;
}

void Sync::RemoveFromCard(const SyncPlan::CardRemoval& removal, Report& report) {
  CardFile& file = FileNamed(removal.card);
  // Read (again) now, and only the bytes of the last sync are edited.
  const CardBytes bytes = reader_.Read(removal.card);
  if (bytes.outcome != CardBytes::Outcome::Read || DigestOf(bytes.bytes) != file.record->digest) {
    report.lines.push_back(removal.card + " changed since it was read: left for the next sync");
    return;
  }
  // Read with the look-alikes: an entry a sync with --approximate took
  // from the card is found in it by a sync without, too.
  const CardReading reading = ReadCard(bytes.bytes, AdmitOptions{options_.httpsAsHttp, true});
  std::unordered_set<Key> leaving;
  for (const AddressRecord& entry : removal.entries) leaving.insert(entry.StoredText());
  if (reading.error) {
    // Its bytes give none of them: only the record forgets them.
    std::erase_if(file.record->entries,
                  [&](const AddressRecord& entry) { return leaving.count(entry.StoredText()) > 0; });
    return;
  }
  std::vector<long> lines;
  for (const CardEntry& entry : reading.entries)
    if (leaving.count(entry.record.StoredText()) > 0) lines.push_back(entry.line);
  const std::string edited = WithoutLines(bytes.bytes, lines);
  const CardReading left = ReadCard(edited, options_);
  if (left.error) {
    // Never written: a card that no longer reads as one.
    report.lines.push_back(removal.card + ": its EMAIL of " + Shown(removal.entries.front()) +
                           " cannot be taken out of it: the card is left as it is");
    return;
  }
  // An EMAIL the book refused is still the card's: it keeps the card.
  const bool refusedEmail = std::any_of(left.refusals.begin(), left.refusals.end(),
                                        [](const CardRefusal& refusal) { return !refusal.entry.address.empty(); });
  const bool goes = left.entries.empty() && !refusedEmail && HoldsOnlyTheEssentials(edited);
  if (!dryRun_) {
    if (goes) {
      if (!DeleteCardFile(vdir_, removal.card, bytes.stamp)) {
        report.lines.push_back(removal.card + " changed since it was read: left for the next sync");
        return;
      }
      file.record.reset();
    } else {
      const std::optional<CardStamp> stamp = WriteCardFile(vdir_, removal.card, edited, bytes.stamp);
      if (!stamp) {
        report.lines.push_back(removal.card + " changed since it was read: left for the next sync");
        return;
      }
      // A card the sync left without EMAIL is refused by no one: it is
      // the user's, as it stands.
      const CardBytes written{CardBytes::Outcome::Read, edited, *stamp};
      file.record = RecordOf(removal.card, written, DigestOf(edited), true, left.Records());
    }
    vdirChanged_ = true;
  }
  if (goes) {
    ++report.cardsDeleted;
    report.lines.push_back("deleted card " + removal.card + " (its last address, " + Shown(removal.entries.front()) +
                           ", was deleted)");
  } else {
    ++report.cardsChanged;
    for (const AddressRecord& entry : removal.entries)
      report.lines.push_back("removed " + Shown(entry) + " from " + removal.card);
  }
}

void Sync::WriteNewCard(const AddressRecord& entry, Report& report) {
  for (int twin = 0;; ++twin) {
    const std::string name = NewCardName(entry.View(), twin);
    if (Listed(name) || !taken_.insert(name).second) continue;
    const std::string bytes = NewCardBytes(entry.View(), twin);
    const CardReading reading = ReadCard(bytes, options_);
    const std::vector<AddressRecord> given = reading.Records();
    if (given.size() != 1 || given.front().Stored() != entry.Stored()) {
      // A line end, say, which no card holds: a card of it would read
      // back as another entry, and that one would get a card in turn.
      ++report.refused;
      report.lines.push_back(Shown(entry) + ": refused, a card of it reads back as another entry: it stays in the "
                             "book without a card");
      return;
    }
    if (!dryRun_) {
      const std::optional<CardStamp> stamp = WriteCardFile(vdir_, name, bytes, std::nullopt);
      if (!stamp) continue;  // someone else took the name meanwhile
      vdirChanged_ = true;
      const CardBytes written{CardBytes::Outcome::Read, bytes, *stamp};
      written_.push_back(RecordOf(name, written, DigestOf(bytes), reading.Refused(), given));
    }
    ++report.cardsNew;
    report.lines.push_back("new card " + name + " for " + Shown(entry));
    return;
  }
}

void Sync::ChangeBook(const SyncPlan& plan, Report& report) {
  std::vector<AddressRecord> inFront;
  for (const SyncPlan::BookAddition& addition : plan.bookAdditions) {
    inFront.push_back(addition.entry);
    report.lines.push_back("added " + Shown(addition.entry) + " from " + addition.card +
                           (addition.deletedInBook ? " (deleted in the book, but the card changed)" : ""));
  }
  std::unordered_set<Key> leaving;
  for (const SyncPlan::BookRemoval& removal : plan.bookRemovals) {
    leaving.insert(removal.entry.StoredText());
    report.lines.push_back("removed " + Shown(removal.entry) +
                           (removal.card.empty() ? " (card deleted)" : " (card changed: " + removal.card + ")"));
  }
  report.bookAdded = static_cast<long>(plan.bookAdditions.size());
  report.bookRemoved = static_cast<long>(plan.bookRemovals.size());
  if (dryRun_ || (inFront.empty() && leaving.empty())) return;
  ChangeEntries(StorageOf(Category::Email).dataFile, inFront,
                [&leaving](RecordView record) { return leaving.count(record.StoredText()) > 0; });
}

void Sync::Run(Report& report) {
  IoCheck(reader_.List(listing_));
  listedAt_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
  if (!dryRun_)
    for (const std::string& draft : listing_.drafts) RemoveCardDraft(vdir_, draft);
  files_.reserve(listing_.cards.size());
  cards_.reserve(listing_.cards.size());
  for (const std::string& name : listing_.cards) Look(name, report);
  const std::vector<AddressRecord> book = ReadBook();
  const SyncPlan plan = PlanSync(previous_, cards_, book);

  // The vdir first, made durable, then the book, then (by the caller) the
  // state: a stop anywhere leaves the state of the last sync, from which
  // the next sync finds every change made here already made.
  for (const SyncPlan::CardRemoval& removal : plan.cardRemovals) RemoveFromCard(removal, report);
  if (!unreadNew_)
    for (const AddressRecord& entry : plan.newCards) WriteNewCard(entry, report);
  if (vdirChanged_) SyncVdir(vdir_);
  ChangeBook(plan, report);
}

SyncState Sync::TakeState(const std::string& vdirPath) {
  SyncState state;
  state.vdir = vdirPath;
  state.cards.reserve(files_.size() + written_.size());
  for (CardFile& file : files_)
    if (file.record) state.cards.push_back(std::move(*file.record));
  // The cards looked at are in the order of their names already.
  const auto byName = [](const SyncedCard& a, const SyncedCard& b) { return a.name < b.name; };
  const auto looked = static_cast<std::ptrdiff_t>(state.cards.size());
  std::move(written_.begin(), written_.end(), std::back_inserter(state.cards));
  std::sort(state.cards.begin() + looked, state.cards.end(), byName);
  std::inplace_merge(state.cards.begin(), state.cards.begin() + looked, state.cards.end(), byName);
  return state;
}

std::string Counts(const Report& report) {
  return "the book: " + std::to_string(report.bookAdded) + " added, " + std::to_string(report.bookRemoved) +
         " removed; the cards: " + std::to_string(report.cardsNew) + " new, " + std::to_string(report.cardsChanged) +
         " changed, " + std::to_string(report.cardsDeleted) + " deleted; " + std::to_string(report.refused) +
         " refused";
}

}  // namespace

int RunSync(const CommandLine& command, const CommandStreams& streams) {
  // The vdir's one name, whatever name leads to it.
  const std::string vdirPath = CanonicalPath(command.files.front());
  const std::string said = command.dryRun ? "sync --dry-run: " : "sync: ";
  constexpr std::string_view kStartAfresh = " (move it away, and the next sync is a first one)";

  AddressBookLock lock;
  OnStandardError callbacks(streams);
  HoldAddressBooks(lock, command.dryRun ? LockMode::Shared : LockMode::Exclusive, callbacks);
  const StoredSyncState stored = ReadSyncState();
  if (stored.present && !stored.state) {
    lock.Release();
    Say(streams, said + std::string(SyncStateFile) + " is not a whole sync state of this program: nothing is synced" +
                     std::string(kStartAfresh));
    return kReadPastEnd;
  }
  // A state written with a path as given is read with that path's one
  // name.
  if (stored.state && stored.state->vdir != vdirPath && CanonicalPath(stored.state->vdir) != vdirPath) {
    lock.Release();
    Say(streams, said + std::string(SyncStateFile) + " is the state of a sync with " + stored.state->vdir + ", not " +
                     vdirPath + ": nothing is synced" + std::string(kStartAfresh));
    return 2;
  }

  Report report;
  Sync sync(command, stored.state ? &*stored.state : nullptr);
  sync.Run(report);
  if (!command.dryRun) {
    const SyncState state = sync.TakeState(vdirPath);
    if (!stored.state || !(state == *stored.state)) WriteSyncState(state);
  }
  lock.Release();

  for (const std::string& line : report.lines) Say(streams, said + line);
  Say(streams, said + Counts(report) + (command.dryRun ? "; nothing was changed" : ""));
  return report.refused == 0 ? 0 : 1;
}

}  // namespace orbilex
