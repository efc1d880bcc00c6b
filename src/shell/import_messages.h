#pragma once
// What an import says of its entries, kept in a spool file in the order
// of the input until the lock is let go: each message as it is decided
// while reading, and for a new entry a place for what the lock finds (it
// is stored, or it was stored already), filled in when the messages are
// said. Nothing of them is held in memory meanwhile. A new entry whose
// text as shown is its stored record's (its category's prefix and its
// address, as the file has it) takes no place: each message knows how
// many new entries came before it, and the record is read back, with the
// entry's place, when it turns out to be stored already.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_streams.h"
#include "shell/new_entries.h"
#include "support/spool_file.h"

namespace orbilex {

// A stored entry as a message shows it: its category's prefix and its
// address.
std::string ShownOfStored(Category category, RecordView record);

class ImportMessages {
 public:
  // Each message is given how many new entries came before it.

  // An entry refused for the reasons given; shown as the messages show it.
  void Refused(EntryPlace place, std::uint32_t newBefore, std::string_view reasons, std::string_view shown);
  // A new entry, numbered so among the NewEntries (as many came before it),
  // with what is said of it once it is stored: that it went under http://,
  // and the look-alikes it was stored with (none when empty).
  void New(EntryPlace place, std::uint32_t number, std::string_view shown, bool underHttp,
           std::string_view lookAlikes);
  // An entry the same as the new entry numbered first, at firstPlace.
  void Repeat(EntryPlace place, std::uint32_t newBefore, std::uint32_t first, EntryPlace firstPlace,
              std::string_view shown);

  // Where the messages stand, and the messages from there on forgotten:
  // those of an input refused as a whole.
  std::uint64_t Mark() const { return file_.Size(); }
  void ForgetFrom(std::uint64_t mark) { file_.CutTo(mark); }

  struct Counts {
    long stored = 0, skipped = 0, refused = 0;
  };
  // Says every message on standard error, in order, naming each input as
  // given, and counts the entries: each new one stored unless
  // alreadyStored says it was.
  Counts SayAll(const std::vector<std::string>& inputs, NewEntries& entries,
                const std::function<bool(std::uint32_t)>& alreadyStored, const CommandStreams& streams);

 private:
  enum class Kind : std::uint8_t { Refused, New, Repeat };
  void Put(Kind kind, EntryPlace place, std::uint32_t newBefore, std::uint32_t number, bool flag,
           std::string_view first, std::string_view second);

  SpoolFile file_;
  std::vector<std::uint8_t> record_;  // one message's bytes, kept from message to message
};

}  // namespace orbilex
