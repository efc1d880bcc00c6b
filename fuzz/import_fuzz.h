#pragma once
// What the import fuzz targets share: a file of any bytes imported in one
// format into a small address book held in memory.
//
// Rules checked: the import runs through, stops with no failure code and
// leaves no file of a rebuild behind; a file that its reader refuses adds
// no entry; otherwise every stored entry is one the Add form could have
// taken, in front of the old entries, which are all still there; and the
// export of the result in the same format, imported again, adds nothing
// and refuses nothing.
#include <cstddef>
#include <cstdint>

#include "exchange/exchange_format.h"

namespace orbilex {

int FuzzImport(ExchangeFormat format, const std::uint8_t* data, std::size_t size);

}  // namespace orbilex
