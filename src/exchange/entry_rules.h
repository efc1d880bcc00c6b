#pragma once
// Which category an entry read from a file goes to, and whether it is one
// the Add form could have taken: the rules every imported entry passes.
#include <optional>
#include <string>
#include <string_view>

#include "exchange/read_entry.h"
#include "records/address_file.h"

namespace orbilex {

// The category whose links the address is, told by its scheme alone:
// "http://" WWW, "ftp://" FTP, "telnet://" TELNET, "mailto:" E-Mail (in any
// letter case), with the length of the scheme part that is not stored.
// "https://" is told apart, since WWW holds http:// links only.
struct LinkScheme {
  Category category;
  std::size_t schemeLength;
  bool https;
};
std::optional<LinkScheme> SchemeOf(std::u32string_view address);

struct Admission {
  // Set when the entry may be stored; otherwise refusal says why not, in
  // UTF-8, quoting the entry's text as it stands.
  std::optional<Category> category;
  AddressRecord record;
  bool httpsMadeHttp = false;  // an https link stored under http://
  std::string refusal;
};

// The category and the stored record of the entry, or why it cannot be
// stored as it stands. With httpsAsHttp an https link goes to WWW under
// http://; otherwise it is refused.
Admission Admit(const ReadEntry& entry, bool httpsAsHttp);

}  // namespace orbilex
