#pragma once
// The value of a vCard property as the reader takes it, a run of bytes at a
// time, never held whole: its encoding (quoted-printable or base64)
// undone, its charset (UTF-8, US-ASCII, ISO-8859-1, Windows-1252) read,
// and the characters kept, still escaped, with the length they have once
// the escapes of vCard 2.1 or of 3.0 and 4.0 are read (the version may
// come later in the card).
#include <cstddef>
#include <string>
#include <string_view>

namespace orbilex {

// A value's characters, escapes and all: the first of them, up to a
// limit, and the lengths of the whole.
class EscapedText {
 public:
  explicit EscapedText(std::size_t limit) : limit_(limit) {}
  void Add(char32_t character);
  // A run of ASCII characters at once.
  void AddAscii(std::string_view run);
  void Clear();
  bool empty() const { return length_ == 0; }
  const std::u32string& held() const { return held_; }
  // The length of the text once its escapes are read (Unescape), by the
  // rules of 2.1 or of 3.0 and 4.0.
  std::size_t UnescapedLength(bool version21) const;

 private:
  std::size_t limit_;
  std::u32string held_;
  std::size_t length_ = 0;
  std::size_t unescaped_[2] = {0, 0};  // of 2.1, of 3.0 and 4.0
  bool backslash_[2] = {false, false};  // a backslash, told by what follows
};

// The text of an escaped value into text, which is cleared first: the
// escapes of 3.0 and 4.0 (\\, \, \; and \n or \N for a line end), or of 2.1
// (\; only); any other backslash is a character of the text.
void Unescape(std::u32string_view value, bool version21, std::u32string& text);

class ValueDecoder {
 public:
  enum class Encoding { None, QuotedPrintable, Base64 };

  // Starts a value of the encoding and the charset (its name in capitals,
  // as the CHARSET parameter gives it); the characters go to the text.
  void Start(Encoding encoding, std::string_view charset, EscapedText* text);
  void Add(std::string_view bytes);
  // Ends the value: the error when it is not in its encoding, or (for
  // UTF-8) not UTF-8; else why it is refused (a charset not known, a byte
  // the charset lacks), empty when it is not.
  void Finish(std::string& error, std::string& refusal);

 private:
  void Byte(unsigned char byte);
  void Character(char32_t character) {
    if (text_ != nullptr && refusal_.empty()) text_->Add(character);
  }

  enum class Charset { Utf8, Ascii, Latin1, Windows1252, Unknown };
  Encoding encoding_ = Encoding::None;
  Charset charset_ = Charset::Utf8;
  std::string charsetName_;
  EscapedText* text_ = nullptr;
  bool encodingError_ = false;
  bool notUtf8_ = false;
  std::string refusal_;
  // Quoted-printable: 0, or 1 after "=", 2 after "=" and a digit.
  int escape_ = 0;
  int high_ = 0;
  // Base64: the bits of the group at hand, their count, the padding seen.
  unsigned bits_ = 0;
  int count_ = 0, padding_ = 0;
  // UTF-8: the bytes of a character not yet whole; the start of the value
  // (a byte order mark there is no character).
  unsigned char sequence_[4] = {};
  std::size_t sequenceLength_ = 0;
  std::size_t bytesSeen_ = 0;
};

}  // namespace orbilex
