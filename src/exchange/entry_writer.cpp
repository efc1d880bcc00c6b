#include "exchange/entry_writer.h"

#include "exchange/exchange_text.h"
#include "records/category_storage.h"

namespace orbilex {

std::string FullAddress(Category category, RecordView entry) {
  return std::string(StorageOf(category).addressPrefix) + ExportedUtf8(entry.Address());
}

bool HoldsTheBell(RecordView entry) {
  constexpr char kBell = static_cast<char>(kBellCode);
  return entry.Address().find(kBell) != std::string_view::npos ||
         entry.Description().find(kBell) != std::string_view::npos;
}

}  // namespace orbilex
