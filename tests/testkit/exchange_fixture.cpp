#include "testkit/exchange_fixture.h"

#include "records/category_storage.h"

namespace orbilex::testkit {

StoredBooks EveryByteBooks() {
  std::string bytes;
  for (int code = 0; code < 256; ++code)
    if (code != 8 && code != 13 && code != 27) bytes += static_cast<char>(code);
  StoredBooks books;
  for (Category category : kAllCategories) {
    const CategoryStorage& storage = StorageOf(category);
    std::vector<StoredEntry>& entries = books[IndexOf(category)];
    // Every byte in the addresses, a piece at a time; E-Mail addresses need
    // an "@".
    const std::size_t addressPiece = static_cast<std::size_t>(storage.addressLimit) - (storage.addressNeedsAt ? 1 : 0);
    for (std::size_t at = 0; at < bytes.size(); at += addressPiece) {
      std::string address = bytes.substr(at, addressPiece);
      if (storage.addressNeedsAt) address.insert(address.size() / 2, "@");
      entries.emplace_back(address, "");
    }
    // And in the descriptions.
    for (std::size_t at = 0, n = 0; at < bytes.size(); at += kAddDescriptionLimit, ++n)
      entries.emplace_back(std::string(storage.addressNeedsAt ? "d@" : "d") + std::to_string(n),
                           bytes.substr(at, kAddDescriptionLimit));
    // Texts a format must escape, and texts at the limits.
    const std::string at = storage.addressNeedsAt ? "@" : "";
    entries.emplace_back(" a,b \"c\" " + at, " ,;\\ \"quoted\" &amp; <b> 'x' ");
    entries.emplace_back(std::string(static_cast<std::size_t>(storage.addressLimit) - at.size(), 'x') + at,
                         std::string(kAddDescriptionLimit, 'y'));
  }
  // E-Mail addresses that begin like links of other categories.
  for (const char* address : {"http://a@b", "mailto:c@d", "FTP://e@f", "https://g@h", "telnet://i@j"})
    books[IndexOf(Category::Email)].emplace_back(address, "looks like a link");
  return books;
}

}  // namespace orbilex::testkit
