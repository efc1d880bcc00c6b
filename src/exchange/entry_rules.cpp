#include "exchange/entry_rules.h"

#include <cstdio>

#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "support/ascii_case.h"
#include "records/category_storage.h"

namespace orbilex {
namespace {

constexpr std::u32string_view kHttps = U"https://";
constexpr std::u32string_view kMailto = U"mailto:";

std::u32string Widened(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// The scheme of a link ("javascript" of "javascript:void(0)"), empty when
// the text begins with none.
std::u32string_view SchemeName(std::u32string_view address) {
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
  return name;
}

// The stored bytes of the text, or why the Add form could not take it.
std::optional<std::string> StoredText(std::u32string_view text, std::string_view field, std::string& refusal) {
  std::string stored;
  for (char32_t character : text) {
    const std::optional<Byte> code = ByteOfCharacter(character);
    if (!code) {
      refusal = std::string(field) + " holds " + CharacterName(character) + " (" + Utf8Of({&character, 1}) +
                "), which code page 437 lacks";
      return std::nullopt;
    }
    const char* key = *code == 8 ? "a backspace" : *code == 13 ? "a carriage return" : *code == 27 ? "an Esc" : nullptr;
    if (key != nullptr) {
      refusal = std::string(field) + " holds " + key + " (code " + std::to_string(*code) +
                "), which the Add form cannot take";
      return std::nullopt;
    }
    stored += static_cast<char>(*code);
  }
  return stored;
}

Admission Refused(std::string reason) {
  Admission admission;
  admission.refusal = std::move(reason);
  return admission;
}

}  // namespace

std::optional<LinkScheme> SchemeOf(std::u32string_view address) {
  for (Category category : kAllCategories) {
    const std::string_view prefix = StorageOf(category).addressPrefix;
    if (!prefix.empty() && StartsWithIgnoringAsciiCase(address, Widened(prefix)))
      return LinkScheme{category, prefix.size(), false};
  }
  if (StartsWithIgnoringAsciiCase(address, kHttps)) return LinkScheme{Category::Www, kHttps.size(), true};
  if (StartsWithIgnoringAsciiCase(address, kMailto)) return LinkScheme{Category::Email, kMailto.size(), false};
  return std::nullopt;
}

Admission Admit(const ReadEntry& entry, bool httpsAsHttp) {
  if (!entry.refusal.empty()) return Refused(entry.refusal);
  const std::u32string_view address = entry.address;
  std::optional<LinkScheme> scheme = SchemeOf(address);
  Category category;
  std::u32string_view typed;  // what would have been typed after the prefix
  if (entry.category) {
    category = *entry.category;
    const std::string_view prefix = StorageOf(category).addressPrefix;
    typed = address;
    if (!prefix.empty()) {
      const bool https = scheme && scheme->https && category == Category::Www;
      if (!https && !StartsWithIgnoringAsciiCase(address, Widened(prefix)))
        return Refused("the addresses of " + std::string(CategoryTitle(category)) + " begin with " + std::string(prefix));
      if (!https) scheme = LinkScheme{category, prefix.size(), false};
      typed.remove_prefix(scheme->schemeLength);
    }
  } else if (scheme) {
    category = scheme->category;
    typed = address.substr(scheme->schemeLength);
  } else if (!entry.link && address.find(U'@') != std::u32string_view::npos) {
    category = Category::Email;
    typed = address;
  } else {
    const std::u32string_view name = SchemeName(address);
    if (!name.empty()) return Refused("a " + Utf8Of(name) + ": link fits no category");
    return Refused("no category holds it: it is no http, ftp, telnet or mailto link" +
                   std::string(entry.link ? "" : " and no address with @"));
  }
  Admission admission;
  if (scheme && scheme->https && (!entry.category || category == Category::Www)) {
    if (!httpsAsHttp)
      return Refused("an https link: WWW entries begin with http:// (--https-as-http stores it under http://)");
    admission.httpsMadeHttp = true;
  }

  const CategoryStorage& storage = StorageOf(category);
  std::string refusal;
  const std::optional<std::string> storedAddress = StoredText(typed, "the address", refusal);
  if (!storedAddress) return Refused(refusal);
  const std::optional<std::string> storedDescription = StoredText(entry.description, "the description", refusal);
  if (!storedDescription) return Refused(refusal);
  if (storedAddress->empty()) return Refused("an empty address");
  if (static_cast<int>(storedAddress->size()) > storage.addressLimit)
    return Refused("an address of " + std::to_string(storedAddress->size()) + " characters: the Add form of " +
                   std::string(CategoryTitle(category)) + " takes " + std::to_string(storage.addressLimit) +
                   (storage.addressPrefix.empty() ? "" : " after " + std::string(storage.addressPrefix)));
  if (static_cast<int>(storedDescription->size()) > kAddDescriptionLimit)
    return Refused("a description of " + std::to_string(storedDescription->size()) +
                   " characters: the Add form takes " + std::to_string(kAddDescriptionLimit));
  if (storage.addressNeedsAt && storedAddress->find('@') == std::string::npos)
    return Refused("an E-Mail address without @, which the Add form refuses");
  admission.category = category;
  admission.record = AddressRecord::Make(*storedAddress, *storedDescription);
  return admission;
}

}  // namespace orbilex
