#pragma once
// mailto: links as RFC 6068 has them: "mailto:a@x,b@y?subject=Hi" is the
// two addresses a@x and b@y; its query (the header fields of a message to
// write) is no part of an address, and percent-escapes stand for the bytes
// of UTF-8 ("j%2Edoe" is "j.doe").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbilex {

// The addresses of the link, given after its "mailto:": each of those
// before the "?", then each of its "to" header field, their escapes
// decoded; empty ones are passed over. Nothing when an escape gives bytes
// that are not UTF-8.
std::optional<std::vector<std::u32string>> MailtoAddresses(std::u32string_view afterScheme);

// The link of one address: "mailto:" and the address with "%", "," and
// "?" escaped, so that it reads back as that address alone. Only those
// ASCII characters change: the address may be UTF-8 or stored text.
std::string MailtoLink(std::string_view address);

}  // namespace orbilex
