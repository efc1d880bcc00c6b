/*
 * Decodes the text, folds its case and scans the E-Mail entries for it, gathering the matches
 * before anything is written, because the first line carries their count.
 */
#include "shell/query_mode.h"

#include "exchange/exchange_text.h"
#include "shell/command_books.h"

namespace orbilex {
namespace {

std::u32string Folded(std::u32string text) {
  for (char32_t& c : text) c = FoldCase(c);
  return text;
}

}  // namespace

int RunQuery(const CommandLine& command, const CommandStreams& streams) {
  std::size_t badAt = 0;
  const std::optional<std::u32string> text = DecodeUtf8(command.text, badAt);
  if (!text) {
    Say(streams, "query: the TEXT is not UTF-8");
    // Exit code 2 keeps a bad argument apart from 1, no match.
    return 2;
  }
  const std::u32string wanted = Folded(*text);
  const OpenBooks books = OpenAddressBooks(std::array{Category::Email}, streams);
  std::string lines;
  long found = 0;
  ForEachEntry(books, Category::Email, [&](RecordView entry) {
    const std::u32string address = TextOfStored(entry.Address()), description = TextOfStored(entry.Description());
    // An empty TEXT is found at position 0 of any string, so it matches every entry.
    if (Folded(address).find(wanted) == std::u32string::npos && Folded(description).find(wanted) == std::u32string::npos)
      return;
    ++found;
    // Only copies were folded, so the output keeps the stored letter case.
    lines += Utf8Of(address) + "\t" + Utf8Of(description) + "\t\n";
  });
  std::string out = found == 0 ? "Orbilex: no E-Mail entry matches\n"
                               : "Orbilex: " + std::to_string(found) + (found == 1 ? " entry" : " entries") + "\n";
  out += lines;
  FinishOutput(streams, out);
  return found == 0 ? 1 : 0;
}

}  // namespace orbilex
