#pragma once
// What the readers of the exchange formats give: each entry as its file
// has it, with its place, or the place where the file stops being in its
// format. The reasons they give quote the file's text as it stands, in
// UTF-8 where the file is: what shows them makes that text safe to show.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/category.h"

namespace orbilex {

inline constexpr std::size_t kHeldCharacters = 1024;

struct ReadEntry {
  long line = 0;  // of the file, where the entry begins; counted from 1
  // The address as the file gives it: a link with its scheme, or an e-mail
  // address.
  std::u32string address;
  std::u32string description;
  // The length in characters of each text as the file has it. A reader
  // keeps at most kHeldCharacters of a text (no entry can store more, and
  // a message shows less): a longer one is cut, its length kept here.
  std::size_t addressLength = 0;
  std::size_t descriptionLength = 0;
  // The category the file names for it, where it names one.
  std::optional<Category> category;
  // The address is a link, so its scheme alone decides the category (an
  // "@" in it makes no e-mail address).
  bool link = false;
  // Why the reader refuses the entry, each reason after "; "; empty when
  // it does not.
  std::string refusal;
};

// Adds a reason for refusing the entry to those it has: one run names
// every reason there is, so that one look shows all there is to mend.
inline void AddReason(std::string& reasons, std::string_view reason) {
  if (reason.empty()) return;
  if (!reasons.empty()) reasons += "; ";
  reasons += reason;
}

struct FormatError {
  long line = 0;    // where reading stopped, counted from 1
  long column = 0;  // in characters, counted from 1; 0 when not told
  std::string message;
};

// "NAME:LINE", and ":COLUMN" where the column is told: where the input of
// that name stops being in its format, as a message names it.
inline std::string ErrorPlace(std::string_view name, const FormatError& error) {
  std::string place(name);
  place += ':';
  place += std::to_string(error.line);
  if (error.column > 0) {
    place += ':';
    place += std::to_string(error.column);
  }
  return place;
}

// Takes each entry as its reader finds it, in the order of the input.
using EntryTaker = std::function<void(ReadEntry&& entry)>;

struct ReadResult {
  std::vector<ReadEntry> entries;
  // A file with an error is refused as a whole: none of its entries counts.
  std::optional<FormatError> error;
};

}  // namespace orbilex
