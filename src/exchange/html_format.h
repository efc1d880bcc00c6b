#pragma once
// The bookmark file every browser imports and exports (the Netscape
// bookmark format): "<!DOCTYPE NETSCAPE-Bookmark-file-1>", then a list of
// folders and links, one folder per category here, each link
// <A HREF="address">description</A> with &, <, >, " and ' written as
// entities, and each space that a reader would not show (one of a run, or
// at either end) as &#32;. E-Mail entries are mailto: links. The bell
// (code 7), which HTML has no character for, is written &#7;.
//
// Reading takes every link of the file, in nested folders too, whatever
// its other attributes (ADD_DATE, ICON and the like); the folders decide
// nothing, the scheme of each link decides its category. Every character
// reference of HTML is read (exchange/html_references), and the white
// space of a link's text is one space, none at either end, as a browser
// shows it.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/input_text.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeHtmlWriter(std::string& out);
// Reads the text, handing over each entry as it is read; the error where
// the text stops being in its format.
std::optional<FormatError> ReadHtml(InputText& text, const EntryTaker& take);

}  // namespace orbilex
