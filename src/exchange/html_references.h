#pragma once
// The character references of HTML, read as browsers read them: "&name;"
// by the whole table of named references that HTML defines (generated when
// the program is built, from Python's html.entities), the few that
// browsers take without their semicolon too, and the numeric ones,
// "&#233;" and "&#xE9;", with or without it.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbilex {

struct CharacterReference {
  // Of the reference, from its "&" to its ";" if it has one; 0 when the
  // "&" begins no reference and is a character of its own.
  std::size_t length = 0;
  // What it stands for: one character, or two for a few named ones.
  std::u32string characters;
  // A numeric reference to no character (&#0;, a surrogate, past
  // U+10FFFF): why it stands for nothing, quoting it as written.
  std::string refusal;
};

// The reference that the text begins with, at its "&". In the value of an
// attribute, a named reference without its semicolon that is followed by
// a letter, a digit or "=" is no reference ("?a=1&copy=2" is a URL's).
CharacterReference ReferenceAt(std::u32string_view text, bool inAttribute);

// A numeric reference read a character at a time, as far as it goes:
// "&#" and decimal digits, or "&#x" (or "&#X") and hexadecimal ones; the
// reader of the text takes the ";" that may follow. Past U+10FFFF the
// value stays past it, however many digits follow.
class NumericReferenceScanner {
 public:
  // At the "&#" that the text ahead begins with: the length of "&#", or of
  // "&#x" for a hexadecimal one, when a digit follows it; 0 when none
  // does, and the "&" begins no reference.
  std::size_t Start(std::u32string_view ahead);
  // Takes the next character as a digit; false for one that is none.
  bool Take(char32_t c);
  // What the reference stands for; written is the reference as the text
  // has it (or its beginning), quoted in a refusal.
  CharacterReference Reference(std::u32string_view written) const;

 private:
  int Digit(char32_t c) const;  // -1 for no digit

  bool hex_ = false;
  unsigned long value_ = 0;
};

}  // namespace orbilex
