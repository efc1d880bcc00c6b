#pragma once
// Entries for the exchange tests: between them, every byte value that an
// import stores (all the Add form can store, 8, 13 and 27 being the codes
// it cannot take, but for the line end, 10, at which the screen breaks the
// line) in the descriptions of every category and the addresses of FTP,
// TELNET and WWW; the E-Mail addresses hold every byte an e-mail address
// may hold (no white space, quote, comma, angle bracket or second "@").
// Each entry is within its category's Add form limits, and the texts that
// the formats must escape or tell apart are there. No two entries of a
// category are identical: an import stores one of them only.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orbilex::testkit {

using StoredEntry = std::pair<std::string, std::string>;  // address, description as stored
using StoredBooks = std::array<std::vector<StoredEntry>, 4>;

StoredBooks EveryByteBooks();

}  // namespace orbilex::testkit
