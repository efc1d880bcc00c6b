#include "shell/new_entries.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orbilex {
namespace {

constexpr std::size_t kCachedEntries = 4096;
constexpr std::size_t kFirstBuckets = 1024;

std::uint32_t Uint32At(const std::uint8_t* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::int64_t Int64At(const std::uint8_t* bytes) {
  std::int64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

NewEntries::NewEntries() : heads_(kFirstBuckets, 0), cache_(kCachedEntries) {}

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
  for (std::uint32_t link = heads_[BucketOf(digest)]; link != 0; link = next_[link - 1]) {
    const std::uint32_t number = link - 1;
    if (digests_[number] == digest && std::equal(key.begin(), key.end(), Load(number).begin())) return number;
  }
  return std::nullopt;
}

void NewEntries::Grow() {
  // Twice the buckets, each entry linked in again in the order they came,
  // so that a bucket lists its entries from the last added.
  heads_.assign(heads_.size() * 2, 0);
  for (std::uint32_t number = 0; number < Count(); ++number) {
    std::uint32_t& head = heads_[BucketOf(digests_[number])];
    next_[number] = head;
    head = number + 1;
  }
}

NewEntries::Added NewEntries::Add(Category category, const AddressRecord& record, EntryPlace place) {
  const Key key = KeyOf(category, record.View());
  const std::uint64_t digest = DigestOf(key);
  if (const std::optional<std::uint32_t> earlier = Lookup(key, digest)) {
    const Stored& stored = Load(*earlier);
    return {*earlier, true, {Uint32At(&stored[kKeySize]), Int64At(&stored[kKeySize + 4])}};
  }
  // The numbers and counts are 32 bits, as the journal counts the entries.
  if (Count() == UINT32_MAX - 1 || counts_[IndexOf(category)] == UINT32_MAX) throw std::bad_alloc();
  const std::uint32_t number = Count();
  Cached& cached = cache_[number % kCachedEntries];
  cached.number = number;
  std::copy(key.begin(), key.end(), cached.stored.begin());
  std::memcpy(&cached.stored[kKeySize], &place.input, 4);
  std::memcpy(&cached.stored[kKeySize + 4], &place.line, 8);
  file_.Append(cached.stored);
  digests_.push_back(digest);
  categories_.push_back(key[0]);
  ++counts_[key[0]];
  std::uint32_t& head = heads_[BucketOf(digest)];
  next_.push_back(head);
  head = number + 1;
  if (Count() > heads_.size()) Grow();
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
  // The last added is the first of its bucket's list.
  for (std::uint32_t number = Count(); number-- > count;) {
    heads_[BucketOf(digests_[number])] = next_[number];
    --counts_[categories_[number]];
  }
  digests_.resize(count);
  next_.resize(count);
  categories_.resize(count);
  for (Cached& cached : cache_)
    if (cached.number != UINT32_MAX && cached.number >= count) cached.number = UINT32_MAX;
  file_.CutTo(std::uint64_t{count} * kStoredSize);
}

void NewEntries::ForEach(const std::function<void(std::uint32_t number, Category category, RecordView record)>& take) {
  ScratchReader reader(file_);
  for (std::uint32_t number = 0; number < Count(); ++number) {
    const std::span<const std::uint8_t> stored = reader.Take(kStoredSize);
    take(number, static_cast<Category>(stored[0]), RecordView(stored.data() + 1));
  }
}

}  // namespace orbilex
