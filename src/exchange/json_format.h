#pragma once
// JSON Lines: one object a line, {"category":"www","address":"http://...",
// "description":"..."}. Reading takes the three members in any order
// (other members, of any value, are passed over; category may be missing,
// description too) and passes over empty lines.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/input_text.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeJsonWriter(std::string& out);
// Reads the text, handing over each entry as it is read; the error where
// the text stops being in its format.
std::optional<FormatError> ReadJson(InputText& text, const EntryTaker& take);

}  // namespace orbilex
