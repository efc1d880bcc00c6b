#pragma once
// The text of a UTF-8 input for the readers, decoded a piece at a time as
// they go: a reader holds a window of it, never the whole input. A byte
// order mark at the start is no character of the text. Bytes that are not
// UTF-8 end the text: they are an error at the line and the column (in
// characters, both counted from 1) of the first byte that is not.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/byte_source.h"
#include "exchange/read_entry.h"

namespace orbilex {

class InputText {
 public:
  // Characters a reader may look ahead of the one at hand (Ahead).
  static constexpr std::size_t kLookahead = 256;

  explicit InputText(ByteSource& source);

  // The characters at hand, at least one unless the text has ended; a
  // reader takes them with Skip.
  std::u32string_view Window() {
    if (at_ == size_) Refill(1);
    return {chars_.data() + at_, size_ - at_};
  }
  // The character at hand; false at the end of the text.
  bool AtEnd() {
    if (at_ == size_) Refill(1);
    return at_ == size_;
  }
  // The character at hand, or 0 at the end (AtEnd tells a NUL apart).
  char32_t Peek() {
    if (at_ == size_) Refill(1);
    return at_ < size_ ? chars_[at_] : 0;
  }
  // The next count characters (at most kLookahead), fewer at the end.
  std::u32string_view Ahead(std::size_t count) {
    if (size_ - at_ < count) Refill(count);
    return {chars_.data() + at_, std::min(count, size_ - at_)};
  }
  void Skip(std::size_t count = 1) { at_ += count; }

  // Why the text ended before the input did: a byte that is not UTF-8,
  // with its place; nothing while none was met.
  const std::optional<FormatError>& BadByte() const { return badByte_; }
  // Decodes what is left of the input without keeping it, for the first
  // byte that is not UTF-8: an input with one is refused for it wherever
  // it is, also after an error of its format.
  void CheckRest();

 private:
  // Decodes more of the input until count characters are at hand or the
  // text ends.
  void Refill(std::size_t count);
  // Decodes the bytes at hand into chars_; false at a byte that is not UTF-8.
  void DecodeBytes(bool inputEnded);
  // Counts the lines and columns of the bytes decoded, for the place of a
  // byte that is not UTF-8.
  void CountPlace(std::string_view decoded);

  ByteSource& source_;
  std::string bytes_;  // read and not yet decoded: a piece, or a character cut short
  std::size_t bytesAt_ = 0;
  std::u32string chars_;  // the window: decoded, from at_ not yet taken
  std::size_t at_ = 0, size_ = 0;
  bool started_ = false;    // the byte order mark was looked for
  bool ended_ = false;      // no more characters: the input ended or a bad byte came
  long line_ = 1;           // of the next byte to decode
  long column_ = 1;         // of the next byte to decode, in bytes that begin a character
  std::optional<FormatError> badByte_;
};

// A text as a reader gathers it, a character or a run at a time: its first
// kHeldCharacters, and its whole length. HeldText is of characters,
// HeldBytes of bytes not yet decoded.
template <typename Char>
class Held {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  void Add(Char character) {
    if (text_.size() < kHeldCharacters) text_ += character;
    ++length_;
  }
  void Add(View run) {
    if (text_.size() < kHeldCharacters) {
      std::size_t taken = std::min(run.size(), kHeldCharacters - text_.size());
      // Of characters, the compiler is kept from knowing the bound of the
      // count: of a copy it knows to be short, it makes a string
      // instruction, slower to start than the library's memcpy. The runs
      // of bytes are a few at a time, copied best where they are.
      if constexpr (sizeof(Char) > 1) asm("" : "+r"(taken));
      text_.append(run.data(), taken);
    }
    length_ += run.size();
  }
  void Clear() {
    text_.clear();
    length_ = 0;
  }
  bool empty() const { return length_ == 0; }
  bool whole() const { return length_ == text_.size(); }
  std::size_t length() const { return length_; }
  const String& text() const { return text_; }
  // The text and its length into an entry's; the held text is kept for the
  // next (its buffer is reused, so a reader allocates once per entry).
  void CopyTo(String& text, std::size_t& length) const {
    text.assign(text_);
    length = length_;
  }
  // The same by trading buffers with the entry's text, which was read
  // before: a reader that hands on one entry kept for the purpose copies
  // nothing and allocates nothing from entry to entry. The held text is
  // left empty.
  void MoveTo(String& text, std::size_t& length) {
    text.swap(text_);
    length = length_;
    Clear();
  }

 private:
  String text_;
  std::size_t length_ = 0;
};
using HeldText = Held<char32_t>;
using HeldBytes = Held<char>;

// The line and the column of the character at hand, both counted from 1,
// as a reader steps past the characters before it.
struct TextPlace {
  long line = 1;
  long column = 1;
  void Past(char32_t character) {
    if (character == U'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  void Past(std::u32string_view run);
};

}  // namespace orbilex
