/*
 * Puts the category's prefix back before the stored address, which is kept without it.
 */
#include "exchange/entry_writer.h"

#include "addressbook/category_table.h"
#include "exchange/exchange_text.h"

namespace orbilex {

std::string FullAddress(Category category, RecordView entry) {
  return std::string(ProfileOf(category).addressPrefix) + Utf8OfStored(entry.Address());
}

}  // namespace orbilex
