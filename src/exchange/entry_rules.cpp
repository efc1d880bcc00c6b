#include "exchange/entry_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "exchange/email_address.h"
#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/look_alike.h"
#include "exchange/mailto_link.h"
#include "records/category_storage.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// Two schemes SchemeOf tests for after the prefixes of the category table.
constexpr std::u32string_view kHttps = U"https://";
constexpr std::u32string_view kMailto = U"mailto:";

// The scheme of a link ("javascript" of "javascript:void(0)"), empty when
// the text begins with none.
std::u32string_view SchemeName(std::u32string_view address) {
  // A letter must come first, then letters, digits, "+", "-" or "." up to the colon. "news:x"
  // gives "news"; "a b:c" gives nothing, because the space ends the search.
  auto letter = [](char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); };
  if (address.empty() || !letter(address[0])) return {};
  for (std::size_t i = 1; i < address.size(); ++i) {
    const char32_t c = address[i];
    if (c == U':') return address.substr(0, i);
    if (!letter(c) && !(c >= U'0' && c <= U'9') && c != U'+' && c != U'-' && c != U'.') return {};
  }
  return {};
}

std::string CharacterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name + std::string(" (") + Utf8Of({&character, 1}) + ")";
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? " and " : ", ";
    list += items[i];
  }
  return list;
}

// Why a character cannot be stored as it stands, beside code page 437
// lacking it: a code the Add form cannot take, or one the screen acts on
// instead of showing it. The bell itself (BEL) is what Ctrl-G typed into
// a field stores, and what the export writes for it; its picture is no
// character the screen shows.
const char* ReasonAgainst(char32_t character, Byte code) {
  switch (code) {
    case 7: return character == kBellCode ? nullptr : "code 7, for which the screen rings the bell";
    case 8: return "a backspace (code 8), which the Add form cannot take";
    case 10: return "a line end (code 10), at which the screen breaks the line";
    case 13: return "a carriage return (code 13), which the Add form cannot take";
    case 27: return "an Esc (code 27), which the Add form cannot take";
    default: return nullptr;
  }
}

// How many characters from the text's start are printable ASCII: eight
// told at a time, four to a vector.
std::size_t PrintableAsciiRun(std::u32string_view text) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  constexpr Four kSpace = {0x20, 0x20, 0x20, 0x20}, kPrintable = {0x5F, 0x5F, 0x5F, 0x5F};
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    Four low, high;
    std::memcpy(&low, text.data() + at, sizeof low);
    std::memcpy(&high, text.data() + at + 4, sizeof high);
    // Below the space, the subtraction wraps: unsigned, it is too large.
    const auto outside = ((low - kSpace) >= kPrintable) | ((high - kSpace) >= kPrintable);
    std::uint64_t half[2];
    std::memcpy(half, &outside, sizeof half);
    if ((half[0] | half[1]) != 0) break;
  }
  while (at < text.size() && text[at] - 0x20 < 0x5F) ++at;
  return at;
}

// The stored bytes of one field's text, with a look-alike for what cannot
// be stored as it stands where that is asked for and there is one, and
// the reasons against what is left.
class FieldText {
 public:
  FieldText(std::string_view field, const AdmitOptions& options, Admission& admission)
      : field_(field), options_(options), admission_(admission) {}

  // Puts the stored bytes into stored, which is cleared first: a caller
  // that keeps the string from entry to entry allocates nothing for it.
  void Stored(std::u32string_view text, std::string& reasons, std::string& stored) {
    // A text that is printable ASCII whole, as nearly every one is, is its
    // bytes: narrowed in one loop without a test for each character.
    if (PrintableAsciiRun(text) == text.size()) {
      stored.resize(text.size());
      char* out = stored.data();
      for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
      return;
    }
    stored.clear();
    stored.reserve(text.size());
    std::vector<std::string> lacking, against;
    for (std::size_t at = 0; at < text.size(); ++at) {
      // Printable ASCII is itself in code page 437, as nearly every
      // imported text is whole: a run of it goes at once.
      if (const std::size_t run = PrintableAsciiRun(text.substr(at)); run > 0) {
        const std::size_t from = stored.size();
        stored.resize(from + run);
        for (std::size_t i = 0; i < run; ++i) stored[from + i] = static_cast<char>(text[at + i]);
        at += run - 1;
        continue;
      }
      const char32_t character = text[at];
      const std::optional<Byte> code = ByteOfCharacter(character);
      const char* reason = code ? ReasonAgainst(character, *code) : nullptr;
      if (code && reason == nullptr) {
        stored += static_cast<char>(*code);
        continue;
      }
      if (std::optional<std::string> lookAlike = options_.approximate ? LookAlike(character) : std::nullopt) {
        stored += *lookAlike;
        NoteLookAlike(character, *lookAlike);
        continue;
      }
      // A place kept for it, so that the text is counted in characters
      // as it stands; the text is not stored.
      stored += '?';
      std::vector<std::string>& list = code ? against : lacking;
      std::string item = !code ? CharacterName(character)
                         : *code == 7 ? CharacterName(character) + ", " + reason
                                      : std::string(reason);
      if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
    }
    if (!lacking.empty()) AddReason(reasons, field_ + " holds " + Listed(lacking) + ", which code page 437 lacks");
    for (const std::string& item : against) AddReason(reasons, field_ + " holds " + item);
  }

 private:
  void NoteLookAlike(char32_t character, const std::string& lookAlike) {
    auto& used = admission_.lookAlikes;
    if (std::none_of(used.begin(), used.end(), [character](const auto& pair) { return pair.first == character; }))
      used.emplace_back(character, lookAlike);
  }

  std::string field_;
  const AdmitOptions& options_;
  Admission& admission_;
};

// Where the entry goes: its category, the address as it would have been
// typed after the category's prefix, and whether it is an https link that
// WWW would hold; or why no category holds it.
struct Placement {
  std::optional<Category> category;
  std::u32string_view typed;
  bool https = false;
  std::string reason;
};

Placement Place(const ReadEntry& entry) {
  const std::u32string_view address = entry.address;
  const std::optional<LinkScheme> scheme = SchemeOf(address);
  Placement place;
  if (entry.category) {
    const Category category = *entry.category;
    const std::string_view prefix = StorageOf(category).addressPrefix;
    place.typed = address;
    if (!prefix.empty()) {
      place.https = scheme && scheme->https && category == Category::Www;
      if (!place.https && !StartsWithIgnoringAsciiCase(address, prefix)) {
        place.reason = "the addresses of " + std::string(CategoryTitle(category)) + " begin with " + std::string(prefix);
        return place;
      }
      place.typed.remove_prefix(place.https ? scheme->schemeLength : prefix.size());
    }
    place.category = category;
  } else if (scheme) {
    place.category = scheme->category;
    place.typed = address.substr(scheme->schemeLength);
    place.https = scheme->https;
  } else if (!entry.link && address.find(U'@') != std::u32string_view::npos) {
    place.category = Category::Email;
    place.typed = address;
  } else if (const std::u32string_view name = SchemeName(address); !name.empty()) {
    place.reason = "a " + Utf8Of(name) + ": link fits no category";
  } else {
    place.reason = "no category holds it: it is no http, ftp, telnet or mailto link" +
                   std::string(entry.link ? "" : " and no address with @");
  }
  return place;
}

// The stored address as characters into text, the codes below 32 as the
// control characters they are, for the test of an e-mail address.
void CharactersOf(std::string_view stored, std::u32string& text) {
  text.resize(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto byte = static_cast<Byte>(stored[i]);
    text[i] = byte < 0x7F ? char32_t{byte} : CharacterOfByte(byte);  // the controls as themselves
  }
}

// The characters of a text that its reader did not keep.
std::size_t Unheld(std::u32string_view held, std::size_t length) { return length > held.size() ? length - held.size() : 0; }

// Of an address longer than its reader keeps (whole false), only what the
// characters kept show is said.
void CheckEmail(std::string_view storedAddress, bool whole, std::string& reasons) {
  thread_local std::u32string characters;  // kept from entry to entry
  CharactersOf(storedAddress, characters);
  const EmailAddressCheck check = CheckEmailAddress(characters, whole);
  if (whole && check.atSigns == 0) AddReason(reasons, "an E-Mail address without @, which the Add form refuses");
  if (!check.faults.empty()) AddReason(reasons, "an E-Mail address with " + Listed(check.faults) + ", which no address has");
}

// The entry alone, moved: an initializer list would copy it.
std::vector<ReadEntry> Alone(ReadEntry&& entry) {
  std::vector<ReadEntry> entries;
  entries.push_back(std::move(entry));
  return entries;
}

}  // namespace

std::optional<LinkScheme> SchemeOf(std::u32string_view address) {
  for (Category category : kAllCategories) {
    const std::string_view prefix = StorageOf(category).addressPrefix;
    if (!prefix.empty() && StartsWithIgnoringAsciiCase(address, prefix))
      return LinkScheme{category, prefix.size(), false};
  }
  if (StartsWithIgnoringAsciiCase(address, kHttps)) return LinkScheme{Category::Www, kHttps.size(), true};
  if (StartsWithIgnoringAsciiCase(address, kMailto)) return LinkScheme{Category::Email, kMailto.size(), false};
  return std::nullopt;
}

bool HoldsAnAddress(std::u32string_view text) { return SchemeOf(text) || IsEmailAddress(text); }

std::vector<ReadEntry> OneEntryPerAddress(ReadEntry entry) {
  const std::optional<LinkScheme> scheme = SchemeOf(entry.address);
  if (entry.category || !entry.refusal.empty() || !scheme || scheme->category != Category::Email)
    return Alone(std::move(entry));
  const std::optional<std::vector<std::u32string>> addresses =
      MailtoAddresses(std::u32string_view(entry.address).substr(scheme->schemeLength));
  if (!addresses) {
    AddReason(entry.refusal, "a mailto: link whose %-escapes give no UTF-8");
    return Alone(std::move(entry));
  }
  if (addresses->empty()) {
    entry.address.resize(scheme->schemeLength);  // refused as an empty address
    entry.addressLength = entry.address.size();
    return Alone(std::move(entry));
  }
  // Of a link longer than its reader keeps, the last address goes on
  // past what is kept.
  const std::size_t unheld = Unheld(entry.address, entry.addressLength);
  std::vector<ReadEntry> entries;
  for (const std::u32string& address : *addresses) {
    ReadEntry one = entry;
    one.address = std::u32string(kMailto) + address;
    one.addressLength = one.address.size();
    entries.push_back(std::move(one));
  }
  entries.back().addressLength += unheld;
  return entries;
}

Admission Admit(const ReadEntry& entry, const AdmitOptions& options) {
  Admission admission;
  std::string reasons = entry.refusal;
  // What the reader refused the entry for decides its category, if
  // anything does: only its description is looked at beside it.
  const Placement place = reasons.empty() ? Place(entry) : Placement{};
  AddReason(reasons, place.reason);
  if (place.https) {
    if (options.httpsAsHttp) {
      admission.httpsMadeHttp = true;
    } else {
      AddReason(reasons, "an https link: WWW entries begin with http:// (--https-as-http stores it under http://)");
    }
  }
  const std::u32string_view address = place.category ? place.typed
                                      : entry.refusal.empty() ? std::u32string_view(entry.address)
                                                              : std::u32string_view();
  // Kept from entry to entry, so that an entry costs no allocation.
  thread_local std::string storedAddress, storedDescription;
  FieldText("the address", options, admission).Stored(address, reasons, storedAddress);
  FieldText("the description", options, admission).Stored(entry.description, reasons, storedDescription);
  // A text longer than a reader keeps counts as long as the file has it.
  const std::size_t addressLength = storedAddress.size() + Unheld(entry.address, entry.addressLength);
  const std::size_t descriptionLength = storedDescription.size() + Unheld(entry.description, entry.descriptionLength);
  if (place.category) {
    const CategoryStorage& storage = StorageOf(*place.category);
    if (storedAddress.empty()) AddReason(reasons, "an empty address");
    if (addressLength > static_cast<std::size_t>(storage.addressLimit))
      AddReason(reasons, "an address of " + std::to_string(addressLength) + " characters: the Add form of " +
                             std::string(CategoryTitle(*place.category)) + " takes " +
                             std::to_string(storage.addressLimit) +
                             (storage.addressPrefix.empty() ? "" : " after " + std::string(storage.addressPrefix)));
  }
  if (descriptionLength > static_cast<std::size_t>(kAddDescriptionLimit))
    AddReason(reasons, "a description of " + std::to_string(descriptionLength) +
                           " characters: the Add form takes " + std::to_string(kAddDescriptionLimit));
  if (place.category && StorageOf(*place.category).addressNeedsAt && !storedAddress.empty())
    CheckEmail(storedAddress, Unheld(entry.address, entry.addressLength) == 0, reasons);
  if (!reasons.empty()) {
    admission.refusal = std::move(reasons);
    admission.httpsMadeHttp = false;
    admission.lookAlikes.clear();
    return admission;
  }
  admission.category = place.category;
  admission.record.Fill(storedAddress, storedDescription);
  return admission;
}

}  // namespace orbilex
