#pragma once
// Which category an entry read from a file goes to, and whether it is one
// the Add form could have taken: the rules every imported entry passes.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The text is an address an entry could hold: a link of one of those
// schemes, or an e-mail address.
bool HoldsAnAddress(std::u32string_view text);

// Each address of the entry as an entry of its own: a mailto: link that
// decides its category is the addresses it names (exchange/mailto_link),
// each "mailto:" and one address; any other entry is itself.
std::vector<ReadEntry> OneEntryPerAddress(ReadEntry entry);

struct AdmitOptions {
  // An https link goes to WWW under http://; otherwise it is refused.
  bool httpsAsHttp = false;
  // A character that no entry can store as it stands is stored as its
  // look-alike (exchange/look_alike), where it has one.
  bool approximate = false;
};

struct Admission {
  // Set when the entry may be stored; otherwise refusal gives every reason
  // why not, each after "; ", in UTF-8, quoting the entry's text as it
  // stands.
  std::optional<Category> category;
  AddressRecord record;
  bool httpsMadeHttp = false;  // an https link stored under http://
  // Each character stored as its look-alike, once, with the look-alike.
  std::vector<std::pair<char32_t, std::string>> lookAlikes;
  std::string refusal;
};

// The category and the stored record of the entry, or why it cannot be
// stored as it stands.
Admission Admit(const ReadEntry& entry, const AdmitOptions& options = {});

}  // namespace orbilex
