#pragma once
// What an e-mail address is, for the entries an import stores: a local
// part, one "@" and a domain, with no white space,
// quote, comma or angle bracket, except inside a local part in double
// quotes ("john doe"@example.org). Text such as "Jane Doe <jd@example.org>"
// or "a@x, b@y" is no address.
#include <string>
#include <string_view>
#include <vector>

namespace orbilex {

struct EmailAddressCheck {
  int atSigns = 0;  // outside a quoted local part
  // What keeps the text from being an address beside the number of its
  // "@" ("a space", "more than one @"), each once, in the order found.
  std::vector<std::string> faults;
};
// Of a text that goes on past what was read of it (whole false), what only
// its end could tell is not concluded: the "@" may come later.
EmailAddressCheck CheckEmailAddress(std::u32string_view text, bool whole = true);

bool IsEmailAddress(std::u32string_view text);

}  // namespace orbilex
