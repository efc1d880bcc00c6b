#include "exchange/entry_writer.h"

#include "exchange/exchange_text.h"
#include "records/category_storage.h"

namespace orbilex {

std::string FullAddress(Category category, RecordView entry) {
  return std::string(StorageOf(category).addressPrefix) + Utf8OfStored(entry.Address());
}

}  // namespace orbilex
