#include "records/sync_state.h"

#include <algorithm>

#include "records/owner_marker.h"
#include "records/record_codec.h"
#include "support/dos_file.h"
#include "support/failure.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::string_view kMagic = "ORBLXSYN";
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::uint8_t kRefused = 1, kStampTrusted = 2;
// A state longer than this is none of ours: a vdir of a million cards
// stays well below it.
constexpr off_t kLongestState = off_t{1} << 31;

void AppendText(std::string& bytes, std::string_view text) {
  AppendLittleEndian(bytes, text.size(), 2);
  bytes.append(text);
}

void AppendField(std::string& bytes, std::string_view field) {
  bytes += static_cast<char>(field.size());
  bytes.append(field);
}

// Reads the numbers and texts of a state in order; once a read would pass
// the end, every later one fails too.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Good() const { return good_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }
  std::uint64_t Number(std::size_t size) {
    if (!Have(size)) return 0;
    const std::uint64_t value = LittleEndianAt(bytes_, at_, size);
    at_ += size;
    return value;
  }
  std::string_view Bytes(std::size_t size) {
    if (!Have(size)) return {};
    std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return text;
  }
  std::string_view Text() { return Bytes(Number(2)); }

 private:
  bool Have(std::size_t size) {
    good_ = good_ && bytes_.size() - at_ >= size;
    return good_;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool good_ = true;
};

// A name a card file may have in the vdir: no directory part.
bool IsCardName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<SyncedCard> ReadCard(Reader& reader) {
  SyncedCard card;
  card.name = std::string(reader.Text());
  card.stamp.size = static_cast<std::int64_t>(reader.Number(8));
  card.stamp.seconds = static_cast<std::int64_t>(reader.Number(8));
  card.stamp.nanoseconds = static_cast<std::int32_t>(reader.Number(4));
  const auto flags = static_cast<std::uint8_t>(reader.Number(1));
  card.refused = (flags & kRefused) != 0;
  card.stampTrusted = (flags & kStampTrusted) != 0;
  const std::string_view digest = reader.Bytes(card.digest.size());
  std::copy(digest.begin(), digest.end(), card.digest.begin());
  const std::uint64_t count = reader.Number(4);
  if (!reader.Good() || !IsCardName(card.name) || (flags & ~(kRefused | kStampTrusted)) != 0 ||
      card.stamp.nanoseconds < 0 || card.stamp.nanoseconds >= 1'000'000'000 || card.stamp.size < 0)
    return std::nullopt;
  // Room for them all at once: each takes two bytes at least, so a count
  // the bytes cannot hold asks for no more room than they could.
  card.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, reader.Left() / 2)));
  for (std::uint64_t i = 0; i < count && reader.Good(); ++i) {
    const std::string_view address = reader.Bytes(reader.Number(1));
    const std::string_view description = reader.Bytes(reader.Number(1));
    if (!reader.Good() || address.size() > kFieldCapacity || description.size() > kFieldCapacity) return std::nullopt;
    card.entries.push_back(AddressRecord::Make(address, description));
    if (!IsStoredEntry(card.entries.back())) return std::nullopt;
  }
  if (!reader.Good()) return std::nullopt;
  return card;
}

}  // namespace

bool SyncedCard::operator==(const SyncedCard& other) const {
  return name == other.name && stamp == other.stamp && stampTrusted == other.stampTrusted &&
         refused == other.refused && digest == other.digest &&
         std::equal(entries.begin(), entries.end(), other.entries.begin(), other.entries.end(),
                    [](const AddressRecord& a, const AddressRecord& b) { return a.Stored() == b.Stored(); });
}

std::string EncodeSyncState(const SyncState& state) {
  std::string bytes(kMagic);
  bytes += static_cast<char>(kFormatVersion);
  AppendText(bytes, state.vdir);
  AppendLittleEndian(bytes, static_cast<std::uint32_t>(state.cards.size()));
  for (const SyncedCard& card : state.cards) {
    AppendText(bytes, card.name);
    AppendLittleEndian(bytes, static_cast<std::uint64_t>(card.stamp.size), 8);
    AppendLittleEndian(bytes, static_cast<std::uint64_t>(card.stamp.seconds), 8);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(card.stamp.nanoseconds));
    bytes += static_cast<char>((card.refused ? kRefused : 0) | (card.stampTrusted ? kStampTrusted : 0));
    bytes.append(reinterpret_cast<const char*>(card.digest.data()), card.digest.size());
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(card.entries.size()));
    for (const AddressRecord& entry : card.entries) {
      AppendField(bytes, entry.Address());
      AppendField(bytes, entry.Description());
    }
  }
  AppendSeal(bytes);
  return bytes;
}

std::optional<SyncState> DecodeSyncState(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMagic.size() + 1 + kChecksumSize || !IsSealedRecord(bytes)) return std::nullopt;
  Reader reader(bytes.first(bytes.size() - kChecksumSize));
  if (reader.Bytes(kMagic.size()) != kMagic || reader.Number(1) != kFormatVersion) return std::nullopt;
  SyncState state;
  state.vdir = std::string(reader.Text());
  const std::uint64_t count = reader.Number(4);
  // A card takes 39 bytes at least.
  state.cards.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, reader.Left() / 39)));
  for (std::uint64_t i = 0; i < count && reader.Good(); ++i) {
    std::optional<SyncedCard> card = ReadCard(reader);
    // The cards are written in the order of their names, each once.
    if (!card || (!state.cards.empty() && !(state.cards.back().name < card->name))) return std::nullopt;
    state.cards.push_back(std::move(*card));
  }
  if (!reader.Good() || !reader.AtEnd() || state.vdir.empty()) return std::nullopt;
  return state;
}

StoredSyncState ReadSyncState() {
  StoredSyncState stored;
  if (!FileExists(SyncStateFile)) {
    // A name that is there but no plain file is no state either.
    stored.present = FindDirectoryEntry(SyncStateFile).has_value();
    return stored;
  }
  stored.present = true;
  DosFile file;
  Failure opened = file.OpenExisting(SyncStateFile);
  // One that may not be written is no state this program wrote.
  if (opened.code == kAccessDenied) return stored;
  IoCheck(std::move(opened));
  off_t length = 0;
  IoCheck(file.Length(length));
  if (length > kLongestState) return stored;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t got = 0;
  IoCheck(file.Read(bytes.data(), bytes.size(), got));
  IoCheck(file.Close());
  bytes.resize(got);
  stored.state = DecodeSyncState(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return stored;
}

void WriteSyncState(const SyncState& state) {
  const std::string bytes = EncodeSyncState(state);
  DosFile draft;
  IoCheck(draft.Create(SyncStateDraft));
  IoCheck(draft.Write(bytes.data(), bytes.size()));
  IoCheck(draft.Sync());
  IoCheck(draft.Close());
  // The draft goes under the spelling Create wrote it under; the state's
  // old file, of whatever spelling, is replaced in one step.
  const std::string target = FindDirectoryEntry(SyncStateFile).value_or(std::string(SyncStateFile));
  IoCheck(ReplaceFile(draft.Name(), target));
  MakeNamesDurable();
}

}  // namespace orbilex
