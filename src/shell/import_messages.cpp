/*
 * Keeps the import's messages as binary records in a spool file and later turns them into lines
 * and counts. Refused, New and Repeat each pack their arguments into one record through Put.
 * SayAll reads the records back in the same order, once it can be told which new entries were
 * stored already. New entries without a record are found from gaps: each record carries the number
 * of new entries before it, and SayAll deals with those first.
 */
#include "shell/import_messages.h"

#include <cstring>

#include "records/category_storage.h"

namespace orbilex {
namespace {

// A message's bytes: its kind, a flag, the input, the line, the new
// entries before it, a number, and the lengths of its two texts, which
// follow.
constexpr std::size_t kHeadSize = 1 + 1 + kPlaceSize + 4 + 4 + 4 + 4;

// Copies bytes instead of writing through a cast pointer, since offsets such as 14 and 18 need not
// be aligned for the number. The size written is that of Number, so callers pass exactly the type
// NumberAt will read.
template <typename Number>
void PutAt(std::vector<std::uint8_t>& bytes, std::size_t at, Number number) {
  std::memcpy(bytes.data() + at, &number, sizeof number);
}

template <typename Number>
Number NumberAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  Number number;
  std::memcpy(&number, bytes.data() + at, sizeof number);
  return number;
}

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string ShownOfStored(Category category, RecordView record) {
  std::string shown(StorageOf(category).addressPrefix);
  shown += record.Address();
  return shown;
}

// The offsets are fixed numbers that SayAll repeats: the place fills 2 to 13, so they hold only
// while kPlaceSize is 12, and the texts start at 30. Change both methods together.
void ImportMessages::Put(Kind kind, EntryPlace place, std::uint32_t newBefore, std::uint32_t number, bool flag,
                         std::string_view first, std::string_view second) {
  record_.resize(kHeadSize + first.size() + second.size());
  record_[0] = static_cast<std::uint8_t>(kind);
  record_[1] = flag ? 1 : 0;
  PutPlace(record_.data() + 2, place);
  PutAt(record_, 14, newBefore);
  PutAt(record_, 18, number);
  PutAt(record_, 22, static_cast<std::uint32_t>(first.size()));
  PutAt(record_, 26, static_cast<std::uint32_t>(second.size()));
  std::memcpy(record_.data() + kHeadSize, first.data(), first.size());
  std::memcpy(record_.data() + kHeadSize + first.size(), second.data(), second.size());
  file_.Append(record_);
}

void ImportMessages::Refused(EntryPlace place, std::uint32_t newBefore, std::string_view reasons,
                             std::string_view shown) {
  Put(Kind::Refused, place, newBefore, 0, false, shown, reasons);
}

void ImportMessages::New(EntryPlace place, std::uint32_t number, std::string_view shown, bool underHttp,
                         std::string_view lookAlikes) {
  Put(Kind::New, place, number, number, underHttp, shown, lookAlikes);
}

void ImportMessages::Repeat(EntryPlace place, std::uint32_t newBefore, std::uint32_t first, EntryPlace firstPlace,
                            std::string_view shown) {
  // The place of the first entry travels as the raw bytes of the second text; only SayAll's Repeat
  // case may read it that way.
  std::uint8_t where[kPlaceSize];
  PutPlace(where, firstPlace);
  Put(Kind::Repeat, place, newBefore, first, false, shown, TextOf(where));
}

ImportMessages::Counts ImportMessages::SayAll(const std::vector<std::string>& inputs, NewEntries& entries,
                                              const std::function<bool(std::uint32_t)>& alreadyStored,
                                              const CommandStreams& streams) {
  const auto placeText = [&inputs](EntryPlace place) {
    return inputs[place.input] + ":" + std::to_string(place.line);
  };
  Counts counts;
  // The new entries that took no place, up to the one numbered end: each
  // stored, unless it was already.
  NewEntries::Cursor quiet(entries);
  std::uint32_t next = 0;
  // Moves next forward and never back, so each new entry is counted once, however many records
  // carry the same newBefore.
  const auto quietUpTo = [&](std::uint32_t end) {
    for (; next < end; ++next) {
      if (!alreadyStored(next)) {
        ++counts.stored;
        continue;
      }
      ++counts.skipped;
      const NewEntries::Cursor::Entry entry = quiet.At(next);
      Say(streams,
          placeText(entry.place) + ": skipped, already stored: " + ShownOfStored(entry.category, entry.record));
    }
  };
  SpoolReader reader(file_);
  std::string first, second;
  for (std::span<const std::uint8_t> head; !(head = reader.Take(kHeadSize)).empty();) {
    const auto kind = static_cast<Kind>(head[0]);
    const bool flag = head[1] != 0;
    const EntryPlace at = PlaceAt(&head[2]);
    const auto newBefore = NumberAt<std::uint32_t>(head, 14);
    const auto number = NumberAt<std::uint32_t>(head, 18);
    const auto firstSize = NumberAt<std::uint32_t>(head, 22), secondSize = NumberAt<std::uint32_t>(head, 26);
    // A text longer than a block is read in pieces.
    const auto text = [&reader](std::string& into, std::uint32_t size) {
      into.clear();
      // A text of 70000 bytes comes as 65536 and then 4464. Both texts must be read in full, even
      // if unused, or the next head would start in the wrong place.
      for (std::size_t left = size; left > 0;) {
        const std::size_t piece = std::min<std::size_t>(left, 65536);
        into += TextOf(reader.Take(piece));
        left -= piece;
      }
    };
    text(first, firstSize);
    text(second, secondSize);
    const std::string& shown = first;
    // Made only for what is said: most new entries are stored silently.
    const auto place = [&] { return placeText(at); };
    // Comes before the record's own message so that lines keep the order of the input.
    quietUpTo(newBefore);
    switch (kind) {
      case Kind::Refused:
        ++counts.refused;
        Say(streams, place() + ": refused, " + second + ": " + shown);
        break;
      case Kind::New:
        // Steps over this entry, which is counted here. If 0 and 1 are quiet and 2 has a record,
        // quietUpTo(2) counts the first two and next becomes 3.
        next = number + 1;
        if (alreadyStored(number)) {
          ++counts.skipped;
          Say(streams, place() + ": skipped, already stored: " + shown);
          break;
        }
        ++counts.stored;
        if (flag) Say(streams, place() + ": stored under http://: " + shown);
        if (!second.empty()) Say(streams, place() + ": stored with look-alikes (" + second + "): " + shown);
        break;
      case Kind::Repeat: {
        ++counts.skipped;
        // Here number is that of the first entry: if it was stored before the import, the repeat
        // is reported as already stored too.
        if (alreadyStored(number)) {
          Say(streams, place() + ": skipped, already stored: " + shown);
        } else {
          Say(streams, place() + ": skipped, the same as " +
                           placeText(PlaceAt(reinterpret_cast<const std::uint8_t*>(second.data()))) + ": " +
                           shown);
        }
        break;
      }
    }
  }
  // Counts the quiet entries after the last record, or all of them if there was no record.
  quietUpTo(entries.Count());
  return counts;
}

}  // namespace orbilex
