#include "shell/new_entries.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace orbilex {
namespace {

constexpr std::size_t kCachedEntries = 4096;
constexpr std::size_t kFirstSlots = 1024;
// Huge pages for a large table: a look at a slot seldom misses the
// translation of its address as well.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void PutPlace(std::uint8_t* into, EntryPlace place) {
  std::memcpy(into, &place.input, sizeof place.input);
  std::memcpy(into + sizeof place.input, &place.line, sizeof place.line);
}

EntryPlace PlaceAt(const std::uint8_t* bytes) {
  EntryPlace place;
  std::memcpy(&place.input, bytes, sizeof place.input);
  std::memcpy(&place.line, bytes + sizeof place.input, sizeof place.line);
  return place;
}

NewEntries::SlotTable::SlotTable(std::size_t slots) : size(slots) {
  const std::size_t bytes = slots * sizeof(Slot);
  const bool huge = bytes >= kHugePage;
  void* memory = huge ? std::aligned_alloc(kHugePage, bytes) : std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  if (huge) ::madvise(memory, bytes, MADV_HUGEPAGE);
  std::memset(memory, 0, bytes);
  this->slots.reset(static_cast<Slot*>(memory));
}

void NewEntries::SlotTable::Free::operator()(Slot* slots) const { std::free(slots); }

NewEntries::NewEntries() : slots_(kFirstSlots), cache_(kCachedEntries) {}

NewEntries::Key NewEntries::KeyOf(Category category, RecordView record) {
  Key key;
  key[0] = static_cast<std::uint8_t>(IndexOf(category));
  std::memcpy(key.data() + 1, record.Stored(), kRecordSize);
  return key;
}

std::uint64_t NewEntries::DigestOf(const Key& key) const { return digest_.Of(key); }

const NewEntries::Stored& NewEntries::Load(std::uint32_t number) {
  Cached& cached = cache_[number % kCachedEntries];
  if (cached.number != number) {
    file_.ReadAt(std::uint64_t{number} * kStoredSize, cached.stored);
    cached.number = number;
  }
  return cached.stored;
}

std::optional<std::uint32_t> NewEntries::Lookup(const Key& key, std::uint64_t digest) {
  const std::size_t mask = slots_.size - 1;
  const Slot wanted = SlotOf(digest, 0);
  for (std::size_t at = HomeOf(wanted);; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot == 0) return std::nullopt;
    if ((slot ^ wanted) >> 32 == 0 && std::equal(key.begin(), key.end(), Load(LinkOf(slot) - 1).begin()))
      return LinkOf(slot) - 1;
  }
}

void NewEntries::Insert(Slot slot) {
  const std::size_t mask = slots_.size - 1;
  std::size_t at = HomeOf(slot);
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void NewEntries::Remove(Slot slot) {
  const std::size_t mask = slots_.size - 1;
  std::size_t gap = HomeOf(slot);
  while (slots_[gap] != slot) gap = (gap + 1) & mask;
  // Each entry after the gap that may lie in it (its home is not between
  // the gap and where it lies) moves into it, leaving a gap of its own.
  for (std::size_t at = (gap + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const std::size_t home = HomeOf(slots_[at]);
    const bool homeAfterGap = gap <= at ? (home > gap && home <= at) : (home > gap || home <= at);
    if (homeAfterGap) continue;
    slots_[gap] = slots_[at];
    gap = at;
  }
  slots_[gap] = 0;
}

void NewEntries::Grow() {
  SlotTable old(slots_.size * 2);
  std::swap(old.slots, slots_.slots);
  std::swap(old.size, slots_.size);
  for (std::size_t at = 0; at < old.size; ++at)
    if (old[at] != 0) Insert(old[at]);
}

NewEntries::Coming::Coming(const NewEntries& entries, Category category, RecordView record)
    : key_(KeyOf(category, record)), digest_(entries.DigestOf(key_)) {
  __builtin_prefetch(&entries.slots_.slots[entries.HomeOf(SlotOf(digest_, 0))]);
}

NewEntries::Added NewEntries::Add(const Coming& entry, EntryPlace place) {
  const Key& key = entry.key_;
  const std::uint64_t digest = entry.digest_;
  if (const std::optional<std::uint32_t> earlier = Lookup(key, digest)) {
    const Stored& stored = Load(*earlier);
    return {*earlier, true, PlaceAt(&stored[kKeySize])};
  }
  // The numbers and counts are 32 bits, as the journal counts the entries.
  if (Count() == UINT32_MAX - 1 || counts_[key[0]] == UINT32_MAX) throw std::bad_alloc();
  const std::uint32_t number = Count();
  Cached& cached = cache_[number % kCachedEntries];
  cached.number = number;
  std::copy(key.begin(), key.end(), cached.stored.begin());
  PutPlace(&cached.stored[kKeySize], place);
  file_.Append(cached.stored);
  categories_.push_back(key[0]);
  ++counts_[key[0]];
  // At most half the slots are taken: a search meets a free one soon.
  if (2 * std::size_t{Count()} > slots_.size) Grow();
  Insert(SlotOf(digest, number));
  return {number, false, place};
}

std::optional<std::uint32_t> NewEntries::Find(Category category, RecordView record) {
  // A stored record is compared by its texts: what lies past them in its
  // fields is no part of the entry.
  const AddressRecord plain = AddressRecord::Make(record.Address(), record.Description());
  const Key key = KeyOf(category, plain.View());
  return Lookup(key, DigestOf(key));
}

void NewEntries::ForgetFrom(std::uint32_t count) {
  // The digests of the entries forgotten, from their keys in the file.
  for (std::uint32_t number = Count(); number-- > count;) {
    Key key;
    std::copy_n(Load(number).begin(), kKeySize, key.begin());
    Remove(SlotOf(DigestOf(key), number));
    --counts_[categories_[number]];
  }
  categories_.resize(count);
  for (Cached& cached : cache_)
    if (cached.number != UINT32_MAX && cached.number >= count) cached.number = UINT32_MAX;
  file_.CutTo(std::uint64_t{count} * kStoredSize);
}

// A few of them are read at a time: those wanted may lie far apart.
NewEntries::Cursor::Cursor(NewEntries& entries) : reader_(entries.file_, 64 * 1024) {}

NewEntries::Cursor::Entry NewEntries::Cursor::At(std::uint32_t number) {
  reader_.SkipTo(std::uint64_t{number} * kStoredSize);
  const std::span<const std::uint8_t> stored = reader_.Take(kStoredSize);
  return {static_cast<Category>(stored[0]), RecordView(stored.data() + 1), PlaceAt(&stored[kKeySize])};
}

void NewEntries::ForEach(const std::function<void(std::uint32_t number, Category category, RecordView record)>& take) {
  SpoolReader reader(file_);
  for (std::uint32_t number = 0; number < Count(); ++number) {
    const std::span<const std::uint8_t> stored = reader.Take(kStoredSize);
    take(number, static_cast<Category>(stored[0]), RecordView(stored.data() + 1));
  }
}

}  // namespace orbilex
