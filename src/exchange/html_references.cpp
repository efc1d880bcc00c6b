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

// At "&#": the numeric reference the text begins with, none when no digit
// follows.
CharacterReference NumericAt(std::u32string_view text) {
  NumericReferenceScanner scanner;
  std::size_t end = scanner.Start(text);
  if (end == 0) return {};
  while (end < text.size() && scanner.Take(text[end])) ++end;
  if (end < text.size() && text[end] == U';') ++end;
  return scanner.Reference(text.substr(0, end));
}

}  // namespace

std::size_t NumericReferenceScanner::Start(std::u32string_view ahead) {
  hex_ = ahead.size() > 2 && (ahead[2] == U'x' || ahead[2] == U'X');
  value_ = 0;
  const std::size_t prefix = hex_ ? 3 : 2;
  return prefix < ahead.size() && Digit(ahead[prefix]) >= 0 ? prefix : 0;
}

int NumericReferenceScanner::Digit(char32_t c) const {
  const int digit = HexDigitValue(c);
  return hex_ || digit <= 9 ? digit : -1;
}

bool NumericReferenceScanner::Take(char32_t c) {
  const int digit = Digit(c);
  if (digit < 0) return false;
  value_ = std::min(value_ * (hex_ ? 16 : 10) + static_cast<unsigned long>(digit), 0x110000ul);
  return true;
}

CharacterReference NumericReferenceScanner::Reference(std::u32string_view written) const {
  CharacterReference reference{written.size(), {}, ""};
  if (value_ == 0 || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) {
    reference.refusal = Utf8Of(written) + ", which stands for no character";
    return reference;
  }
  // As browsers read them, the codes 0x80 to 0x9F stand for the characters
  // of Windows-1252, where it has one.
  const char32_t windows = Windows1252Character(static_cast<unsigned>(value_));
  reference.characters = std::u32string(1, windows != 0 ? windows : static_cast<char32_t>(value_));
  return reference;
}

CharacterReference ReferenceAt(std::u32string_view text, bool inAttribute) {
  if (text.size() < 2 || text[0] != U'&') return {};
  return text[1] == U'#' ? NumericAt(text) : NamedAt(text, inAttribute);
}

}  // namespace orbilex
