#include "testkit/exchange_fixture.h"

#include <algorithm>
#include <initializer_list>

#include "records/category_storage.h"

namespace orbilex::testkit {
namespace {

std::string BytesBut(std::initializer_list<int> leftOut) {
  std::string bytes;
  for (int code = 0; code < 256; ++code)
    if (std::find(leftOut.begin(), leftOut.end(), code) == leftOut.end()) bytes += static_cast<char>(code);
  return bytes;
}

}  // namespace

StoredBooks EveryByteBooks() {
  const std::string bytes = BytesBut({8, 10, 13, 27});
  // White space (in code page 437, 255 is the no-break space), quotes,
  // commas, angle brackets and "@" are no part of an e-mail address.
  const std::string addressBytes = BytesBut({8, 10, 13, 27, 9, 11, 12, ' ', '"', ',', '<', '>', '@', 255});
  StoredBooks books;
  for (Category category : kAllCategories) {
    const CategoryStorage& storage = StorageOf(category);
    std::vector<StoredEntry>& entries = books[IndexOf(category)];
    // Every byte in the addresses, a piece at a time; E-Mail addresses need
    // an "@" with something on either side.
    const std::string& inAddresses = storage.addressNeedsAt ? addressBytes : bytes;
    const std::size_t addressPiece = static_cast<std::size_t>(storage.addressLimit) - (storage.addressNeedsAt ? 1 : 0);
    for (std::size_t at = 0; at < inAddresses.size(); at += addressPiece) {
      std::string address = inAddresses.substr(at, addressPiece);
      if (storage.addressNeedsAt) address.insert(address.size() / 2, "@");
      entries.emplace_back(address, "");
    }
    // And in the descriptions.
    for (std::size_t at = 0, n = 0; at < bytes.size(); at += kAddDescriptionLimit, ++n)
      entries.emplace_back(std::string(storage.addressNeedsAt ? "d@" : "d") + std::to_string(n),
                           bytes.substr(at, kAddDescriptionLimit));
    // Texts a format must escape, and texts at the limits; an e-mail
    // address holds them in its quoted local part.
    const std::string escaped = storage.addressNeedsAt ? "\" a,b \\\"c\\\" \"@x" : " a,b \"c\" ";
    const std::string at = storage.addressNeedsAt ? "@y" : "";
    entries.emplace_back(escaped, " ,;\\ \"quoted\" &amp; <b> 'x' ");
    entries.emplace_back(std::string(static_cast<std::size_t>(storage.addressLimit) - at.size(), 'x') + at,
                         std::string(kAddDescriptionLimit, 'y'));
  }
  // E-Mail addresses that begin like links of other categories.
  for (const char* address : {"http://a@b", "mailto:c@d", "FTP://e@f", "https://g@h", "telnet://i@j"})
    books[IndexOf(Category::Email)].emplace_back(address, "looks like a link");
  return books;
}

}  // namespace orbilex::testkit
