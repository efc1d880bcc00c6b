#pragma once
// The bookmark file every browser imports and exports (the Netscape
// bookmark format): "<!DOCTYPE NETSCAPE-Bookmark-file-1>", then a list of
// folders and links, one folder per category here, each link
// <A HREF="address">description</A> with &, <, >, " and ' written as
// entities. E-Mail entries are mailto: links.
//
// Reading takes every link of the file, in nested folders too, whatever
// its other attributes (ADD_DATE, ICON and the like); the folders decide
// nothing, the scheme of each link decides its category.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeHtmlWriter(std::string& out);
ReadResult ReadHtml(std::string_view bytes);

}  // namespace orbilex
