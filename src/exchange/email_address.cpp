/*
 * Checks a text in one pass over its characters, noting each kind of fault once. A quoted local
 * part is measured first and skipped, so what its quotes hold is never a fault; the strict yes or
 * no rests on the same check.
 */
#include "exchange/email_address.h"

#include <algorithm>

namespace orbilex {
namespace {

bool IsWhiteSpace(char32_t c) { return (c >= U'\t' && c <= U'\r') || c == U' ' || c == U'\u00A0'; }

// The length of the quoted local part the text begins with: its quotes
// and what they hold, up to the "@" after them; 0 when it begins with none.
std::size_t QuotedLocalPart(std::u32string_view text) {
  if (text.empty() || text[0] != U'"') return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == U'\\') {
      // Steps over the escaped character, so that \" does not end the quoted part.
      ++i;
    } else if (text[i] == U'"') {
      // For "a b"@x this gives 5, the index of the "@", which the caller's scan then still counts.
      // Otherwise 0 leaves the opening quote to be found as a fault.
      return i + 1 < text.size() && text[i + 1] == U'@' ? i + 1 : 0;
    }
  }
  return 0;
}

void AddFault(std::vector<std::string>& faults, const char* fault) {
  if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.emplace_back(fault);
}

}  // namespace

EmailAddressCheck CheckEmailAddress(std::u32string_view text, bool whole) {
  EmailAddressCheck check;
  const std::size_t localEnd = QuotedLocalPart(text);
  std::size_t firstAt = std::u32string_view::npos, lastAt = 0;
  for (std::size_t i = localEnd; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'@') {
      ++check.atSigns;
      firstAt = std::min(firstAt, i);
      lastAt = i;
    } else if (IsWhiteSpace(c)) {
      AddFault(check.faults, "a space");
    } else if (c == U'"') {
      AddFault(check.faults, "a quote");
    } else if (c == U',') {
      AddFault(check.faults, "a comma");
    } else if (c == U'<' || c == U'>') {
      AddFault(check.faults, "an angle bracket");
    }
  }
  if (check.atSigns > 1) AddFault(check.faults, "more than one @");
  if (check.atSigns > 0 && firstAt == 0) AddFault(check.faults, "nothing before the @");
  // In a text cut short, the domain may still follow.
  if (whole && check.atSigns > 0 && lastAt + 1 == text.size()) AddFault(check.faults, "nothing after the @");
  return check;
}

bool IsEmailAddress(std::u32string_view text) {
  const EmailAddressCheck check = CheckEmailAddress(text);
  // A text without "@" may have no faults, hence the count.
  return check.atSigns == 1 && check.faults.empty();
}

}  // namespace orbilex
