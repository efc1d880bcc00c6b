#include "exchange/html_references.h"

#include <algorithm>

#include "exchange/exchange_text.h"
#include "exchange/windows_1252.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

struct NamedReference {
  std::string_view name;  // as written after "&", with its ";" where it has one
  char32_t first, second;  // second is 0 for a name of one character
};

// Sorted by name, byte by byte.
constexpr NamedReference kNamedReferences[] = {
#include "exchange/html_named_references.inc"
};
constexpr auto kByName = [](const NamedReference& a, const NamedReference& b) { return a.name < b.name; };
static_assert(std::is_sorted(std::begin(kNamedReferences), std::end(kNamedReferences), kByName));

// The longest name of the table ("CounterClockwiseContourIntegral;").
constexpr std::size_t kLongestName = 32;

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

const NamedReference* Named(std::string_view name) {
  const NamedReference key{name, 0, 0};
  const auto found = std::lower_bound(std::begin(kNamedReferences), std::end(kNamedReferences), key, kByName);
  return found != std::end(kNamedReferences) && found->name == name ? found : nullptr;
}

// "&" and a name: the longest name of the table that the text begins with.
CharacterReference NamedAt(std::u32string_view text, bool inAttribute) {
  std::string candidate;
  for (std::size_t i = 1; i < text.size() && candidate.size() < kLongestName; ++i) {
    if (!IsAsciiLetterOrDigit(text[i]) && text[i] != U';') break;
    candidate += static_cast<char>(text[i]);
    if (text[i] == U';') break;
  }
  for (; !candidate.empty(); candidate.pop_back()) {
    const NamedReference* named = Named(candidate);
    if (named == nullptr) continue;
    const std::size_t length = candidate.size() + 1;
    if (inAttribute && !candidate.ends_with(';') && length < text.size() &&
        (IsAsciiLetterOrDigit(text[length]) || text[length] == U'='))
      return {};
    CharacterReference reference{length, std::u32string(1, named->first), ""};
    if (named->second != 0) reference.characters += named->second;
    return reference;
  }
  return {};
}

// "&#" and decimal digits, or "&#x" and hexadecimal ones.
CharacterReference NumericAt(std::u32string_view text) {
  const bool hex = text.size() > 2 && (text[2] == U'x' || text[2] == U'X');
  std::size_t end = hex ? 3 : 2;
  NumericValue value;
  const std::size_t digitsFrom = end;
  while (end < text.size() && value.Take(text[end], hex)) ++end;
  if (end == digitsFrom) return {};
  if (end < text.size() && text[end] == U';') ++end;
  return NumericReference(value, text.substr(0, end));
}

}  // namespace

bool NumericValue::Take(char32_t c, bool hex) {
  const int digit = HexDigitValue(c);
  if (digit < 0 || (!hex && digit > 9)) return false;
  value = std::min(value * (hex ? 16 : 10) + static_cast<unsigned long>(digit), 0x110000ul);
  return true;
}

CharacterReference NumericReference(const NumericValue& number, std::u32string_view written) {
  const unsigned long value = number.value;
  CharacterReference reference{written.size(), {}, ""};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    reference.refusal = Utf8Of(written) + ", which stands for no character";
    return reference;
  }
  // As browsers read them, the codes 0x80 to 0x9F stand for the characters
  // of Windows-1252, where it has one.
  const char32_t windows = Windows1252Character(static_cast<unsigned>(value));
  reference.characters = std::u32string(1, windows != 0 ? windows : static_cast<char32_t>(value));
  return reference;
}

CharacterReference ReferenceAt(std::u32string_view text, bool inAttribute) {
  if (text.size() < 2 || text[0] != U'&') return {};
  return text[1] == U'#' ? NumericAt(text) : NamedAt(text, inAttribute);
}

}  // namespace orbilex
