#pragma once
// The names under which the categories are exchanged: on the command line,
// in the category field of CSV and JSON, and as the folders of a bookmark
// file. Each is the category's storage row's (records/category_storage.h).
#include <optional>
#include <string_view>

#include "exchange/read_entry.h"
#include "records/category.h"

namespace orbilex {

// "email", "ftp", "telnet", "www".
std::string_view ExchangeName(Category category);
// The category of the name, in any letter case.
std::optional<Category> CategoryNamed(std::string_view name);
// The entry's category by the name its file gives in a category field;
// where no category has that name, the entry is refused for it.
void SetCategoryNamed(ReadEntry& entry, std::u32string_view name);

// The category's title without its menu number: "E-Mail Addresses".
std::string_view CategoryTitle(Category category);

}  // namespace orbilex
