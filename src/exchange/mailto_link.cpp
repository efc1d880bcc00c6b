/*
 * Takes the addresses out of a mailto link and builds such a link from one address.
 * MailtoAddresses splits the raw text at its separators first, and only then does Unescaped decode
 * each piece, so an escaped separator stays part of its address.
 */
#include "exchange/mailto_link.h"

#include <algorithm>

#include "exchange/exchange_text.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// The text with each "%" and two hex digits made the byte they stand
// for; a "%" without them stays as it is.
std::optional<std::u32string> Unescaped(std::u32string_view text) {
  // Unescaped characters become UTF-8 too, so that escapes spelling one character byte by byte, as
  // in "%C3%A9" for é, are decoded together at the end.
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() && text[i] == U'%' ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += Utf8Of(text.substr(i, 1));
    }
  }
  std::size_t badAt = 0;
  return DecodeUtf8(bytes, badAt);
}

// Adds each address of the comma-separated list.
bool AddEach(std::u32string_view list, std::vector<std::u32string>& addresses) {
  for (;;) {
    const std::size_t comma = std::min(list.find(U','), list.size());
    const std::optional<std::u32string> address = Unescaped(list.substr(0, comma));
    if (!address) return false;
    // Empty items, as in "a,,b", are dropped.
    if (!address->empty()) addresses.push_back(*address);
    if (comma == list.size()) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::u32string>> MailtoAddresses(std::u32string_view afterScheme) {
  std::vector<std::u32string> addresses;
  const std::size_t question = afterScheme.find(U'?');
  // A piece that cannot be decoded voids the whole link, including addresses already gathered.
  if (!AddEach(afterScheme.substr(0, question), addresses)) return std::nullopt;
  if (question == std::u32string_view::npos) return addresses;
  std::u32string_view query = afterScheme.substr(question + 1);
  while (!query.empty()) {
    const std::size_t end = std::min(query.find(U'&'), query.size());
    const std::u32string_view field = query.substr(0, end);
    // Fields other than "to" are passed over without being decoded.
    if (StartsWithIgnoringAsciiCase(field, U"to=") && !AddEach(field.substr(3), addresses)) return std::nullopt;
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return addresses;
}

// Escaping "%" keeps an address containing "%41" from being read back as "A". With "?" escaped no
// query can begin, so "&" needs no escape.
std::string MailtoLink(std::string_view address) {
  std::string link = "mailto:";
  for (char c : address) {
    if (c == '%') link += "%25";
    else if (c == ',') link += "%2C";
    else if (c == '?') link += "%3F";
    else link += c;
  }
  return link;
}

}  // namespace orbilex
