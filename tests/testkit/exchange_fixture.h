#pragma once
// Entries for the exchange tests: between them, every byte value that the
// Add form can store (all but 8, 13 and 27) in the addresses and the
// descriptions of every category, each entry within its category's Add
// form limits, and the texts that the formats must escape or tell apart.
// No two entries of a category are identical: an import stores one of
// them only.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orbilex::testkit {

using StoredEntry = std::pair<std::string, std::string>;  // address, description as stored
using StoredBooks = std::array<std::vector<StoredEntry>, 4>;

StoredBooks EveryByteBooks();

}  // namespace orbilex::testkit
