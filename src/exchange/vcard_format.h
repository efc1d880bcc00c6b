#pragma once
// vCard. Written as vCard 4.0 (RFC 6350): one card per E-Mail entry, with
// the address as EMAIL, the description as FN and a UID made from the
// entry, so that it stays the same from one export to the next (and twin
// entries still get one each). Lines end with CR LF and are folded after
// 75 bytes. The bell (code 7), which a vCard has no character for, is
// written as the control character itself.
//
// Read as other address books write it: versions 2.1, 3.0 and 4.0, folded
// lines, the quoted-printable and base64 encodings and the CHARSET
// parameter of 2.1 (UTF-8, US-ASCII, ISO-8859-1, Windows-1252). Each EMAIL
// of a card is one E-Mail entry, all with the card's FN as their
// description, or its N where it has no FN; a card without EMAIL is
// refused.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_writer.h"
#include "exchange/byte_source.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeVcardWriter(std::string& out);
// Reads the bytes of the source, handing over each entry as it is read;
// the error where they stop being in the format.
std::optional<FormatError> ReadVcard(ByteSource& source, const EntryTaker& take);

// A content line as the reader takes it: the physical lines it spans
// (counted from 1, as errors count them, its folded lines and soft line
// breaks included) and its property's name without its group, in
// capitals; the name is empty when it is longer than any the reader knows.
struct VcardContentLine {
  long first = 0, last = 0;
  std::string name;
};
// The content lines of the bytes, in order, up to the error where they
// stop being in the format.
std::optional<FormatError> ReadVcardContentLines(std::string_view bytes, std::vector<VcardContentLine>& lines);

}  // namespace orbilex
