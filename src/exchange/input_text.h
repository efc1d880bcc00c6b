#pragma once
// The text of an input file for the readers: decoded from UTF-8, and for
// the formats of one entry a line, handed over a numbered line at a time.
#include <functional>
#include <string>
#include <string_view>

#include "exchange/read_entry.h"

namespace orbilex {

// What the reader finds in the text of the UTF-8 bytes. Bytes that are
// not UTF-8 never reach it: they are an error at the line and the column
// (in characters, both counted from 1) of the first byte that is not.
ReadResult ReadDecoded(std::string_view bytes, const std::function<ReadResult(std::u32string_view text)>& reader);

struct TextLine {
  long number;  // counted from 1
  std::u32string_view text;  // without its line end, LF or CR LF
};

// The same for a format of one entry a line: readLine gets each line in
// turn and adds the line's entry to the result, or nothing for a line that
// holds none, or sets the result's error, which ends the reading.
ReadResult ReadEachLine(std::string_view bytes,
                        const std::function<void(const TextLine& line, ReadResult& result)>& readLine);

}  // namespace orbilex
