#pragma once
// The entries an import may store, each once however often the input has
// it: each entry's category and record and the place where the input first
// has it lie in a spool file, in the order they came; memory holds
// only a table of digests (8 bytes a slot, at least twice as many slots
// as entries, in huge pages where it is large: one look at memory finds an
// entry met again, or none). An entry is the same as another only when its
// category and its record are: a matching digest is always checked against
// the record itself.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/address_file.h"
#include "records/category.h"
#include "support/spool_file.h"
#include "support/keyed_digest.h"

namespace orbilex {

// Where the input has an entry: which input, and the line.
struct EntryPlace {
  std::uint32_t input = 0;
  std::int64_t line = 0;
};

// A place as the spool files hold it: the input (4 bytes), then the line
// (8), in the machine's byte order.
inline constexpr std::size_t kPlaceSize = 4 + 8;
void PutPlace(std::uint8_t* into, EntryPlace place);
EntryPlace PlaceAt(const std::uint8_t* bytes);

class NewEntries {
 public:
  NewEntries();

  struct Added {
    std::uint32_t number;  // of the entry, or of the earlier one it is the same as
    bool earlier;          // it was there already
    EntryPlace place;      // of the entry numbered so
  };
  // An entry about to be added: its key and digest, with the slot where
  // its search begins fetched into the cache meanwhile.
  class Coming {
   public:
    Coming(const NewEntries& entries, Category category, RecordView record);
    Category CategoryOf() const { return static_cast<Category>(key_[0]); }
    RecordView Record() const { return RecordView(key_.data() + 1); }

   private:
    friend class NewEntries;
    std::array<std::uint8_t, 1 + kRecordSize> key_;
    std::uint64_t digest_;
  };
  // The entry as a new one, unless it is the same as one added before.
  Added Add(const Coming& entry, EntryPlace place);
  // The number of the entry the same as this stored record, if there is one.
  std::optional<std::uint32_t> Find(Category category, RecordView record);

  std::uint32_t Count() const { return static_cast<std::uint32_t>(categories_.size()); }
  std::uint32_t CountOf(Category category) const { return counts_[IndexOf(category)]; }
  Category CategoryOf(std::uint32_t number) const { return static_cast<Category>(categories_[number]); }
  // Forgets every entry from that number on: those of an input that is
  // refused after all.
  void ForgetFrom(std::uint32_t count);
  // The entries by number, from the first on, each at most once.
  class Cursor {
   public:
    explicit Cursor(NewEntries& entries);
    struct Entry {
      Category category;
      RecordView record;  // good until the next call
      EntryPlace place;
    };
    // The entry numbered so, which is after the one before.
    Entry At(std::uint32_t number);

   private:
    SpoolReader reader_;
  };

  // Each entry, in the order they came.
  void ForEach(const std::function<void(std::uint32_t number, Category category, RecordView record)>& take);

 private:
  // An entry as it lies in the spool file: the category's number, the
  // record (together, what tells entries apart), the input and the line.
  static constexpr std::size_t kKeySize = 1 + kRecordSize;
  static constexpr std::size_t kStoredSize = kKeySize + kPlaceSize;
  using Stored = std::array<std::uint8_t, kStoredSize>;
  using Key = std::array<std::uint8_t, kKeySize>;

  static Key KeyOf(Category category, RecordView record);
  std::uint64_t DigestOf(const Key& key) const;
  // The entry with that key and digest, if one was added.
  std::optional<std::uint32_t> Lookup(const Key& key, std::uint64_t digest);
  // The stored bytes of the entry, from the cache of recent ones or read
  // back from the file.
  const Stored& Load(std::uint32_t number);

  KeyedDigest digest_;
  SpoolFile file_;
  // Open addressing: an entry lies in the first free slot from its digest's
  // home (its low bits) on. A slot holds the digest's high half and the
  // entry's number plus one; 0 is a free slot.
  using Slot = std::uint64_t;
  struct SlotTable {
    struct Free {
      void operator()(Slot* slots) const;
    };
    std::unique_ptr<Slot[], Free> slots;
    std::size_t size = 0;
    explicit SlotTable(std::size_t size);
    Slot& operator[](std::size_t at) { return slots[at]; }
  };
  static Slot SlotOf(std::uint64_t digest, std::uint32_t number) { return (digest >> 32 << 32) | (number + 1); }
  static std::uint32_t LinkOf(Slot slot) { return static_cast<std::uint32_t>(slot); }
  std::size_t HomeOf(Slot slot) const { return static_cast<std::size_t>(slot >> 32) & (slots_.size - 1); }
  void Insert(Slot slot);
  void Remove(Slot slot);
  void Grow();
  SlotTable slots_;
  std::vector<std::uint8_t> categories_;  // of each entry
  std::array<std::uint32_t, kCategoryCount> counts_{};
  // The entries added or read back last, by their number's low bits.
  struct Cached {
    std::uint32_t number = UINT32_MAX;
    Stored stored;
  };
  std::vector<Cached> cache_;
};

}  // namespace orbilex
