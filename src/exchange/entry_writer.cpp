/*
 * Joins an entry's category prefix to its stored address, and looks for code 7 in both stored
 * fields.
 */
#include "exchange/entry_writer.h"

#include "exchange/exchange_text.h"
#include "records/category_storage.h"

namespace orbilex {

std::string FullAddress(Category category, RecordView entry) {
  const std::string_view prefix = StorageOf(category).addressPrefix;
  std::string full;
  // A stored byte becomes at most three bytes of UTF-8, so this covers the longest result.
  full.reserve(prefix.size() + 3 * entry.Address().size());
  full.append(prefix);
  AppendExportedUtf8(full, entry.Address());
  return full;
}

bool HoldsTheBell(RecordView entry) {
  constexpr char kBell = static_cast<char>(kBellCode);
  return entry.Address().find(kBell) != std::string_view::npos ||
         entry.Description().find(kBell) != std::string_view::npos;
}

}  // namespace orbilex
