/*
 * Decodes a property value that arrives in pieces cut at any point, and collects its characters
 * with their escapes still in place. Start sets up a value, Add undoes quoted-printable or base64
 * and hands the bytes to Byte, which makes characters of them by the charset, and Finish flushes
 * what is left and reports the outcome. The characters land in an EscapedText, which holds a
 * limited prefix but counts the whole under both sets of escape rules. Unescape is a separate
 * step, for when the version is known.
 */
#include "exchange/vcard_value.h"

#include <algorithm>

#include "exchange/windows_1252.h"
#include "support/ascii_case.h"
#include "support/utf8.h"

namespace orbilex {
namespace {

// The escapes of 2.1 (\; only), and of 3.0 and 4.0 (\\, \, \; \n \N).
bool Escapes(char32_t next, bool version21) {
  // Add counts and Unescape converts by this same test, which keeps UnescapedLength in step with
  // the text that Unescape builds.
  return next == U';' || (!version21 && (next == U'\\' || next == U',' || next == U'n' || next == U'N'));
}

}  // namespace

// Past the limit, characters are still counted but no longer held. Each version tracks its own
// pending backslash: for a\,b the 2.1 count ends at 4, as the backslash and the comma are two
// characters there, and the other at 3.
void EscapedText::Add(char32_t character) {
  if (held_.size() < limit_) held_ += character;
  ++length_;
  for (int version = 0; version < 2; ++version) {
    if (backslash_[version]) {
      backslash_[version] = false;
      ++unescaped_[version];  // the escape, or the backslash as itself
      // When it is no escape, the character itself is still to be handled below: it may be a
      // backslash that opens an escape, as the second of two does under 2.1.
      if (Escapes(character, version == 0)) continue;
    }
    if (character == U'\\') {
      backslash_[version] = true;
    } else {
      ++unescaped_[version];
    }
  }
}

void EscapedText::AddAscii(std::string_view run) {
  // Without a backslash in or before it, a run is itself once unescaped.
  if (backslash_[0] || backslash_[1] || run.find('\\') != std::string_view::npos) {
    for (const char c : run) Add(static_cast<unsigned char>(c));
    return;
  }
  if (held_.size() < limit_) {
    const std::size_t taken = std::min(run.size(), limit_ - held_.size());
    const std::size_t at = held_.size();
    held_.resize(at + taken);
    for (std::size_t i = 0; i < taken; ++i) held_[at + i] = static_cast<unsigned char>(run[i]);
  }
  length_ += run.size();
  unescaped_[0] += run.size();
  unescaped_[1] += run.size();
}

void EscapedText::Clear() {
  held_.clear();
  length_ = 0;
  unescaped_[0] = unescaped_[1] = 0;
  backslash_[0] = backslash_[1] = false;
}

std::size_t EscapedText::UnescapedLength(bool version21) const {
  const int version = version21 ? 0 : 1;
  // A backslash that ends the value has nothing to escape and counts as itself, just as Unescape
  // keeps it.
  return unescaped_[version] + (backslash_[version] ? 1 : 0);
}

void Unescape(std::u32string_view value, bool version21, std::u32string& text) {
  text.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A run without a backslash goes at once, as nearly every value does
    // whole.
    const std::size_t backslash = std::min(value.find(U'\\', i), value.size());
    if (backslash > i) {
      text.append(value.substr(i, backslash - i));
      // One short of the backslash, so that the loop's increment lands on it, or ends the loop
      // when there is none.
      i = backslash - 1;
      continue;
    }
    if (i + 1 < value.size() && Escapes(value[i + 1], version21)) {
      const char32_t next = value[++i];
      text += next == U'n' || next == U'N' ? U'\n' : next;
      continue;
    }
    text += value[i];
  }
}

// Resets the decoder but not the text, so a caller that reuses an EscapedText clears it first.
// With a null text the value is checked and nothing is kept.
void ValueDecoder::Start(Encoding encoding, std::string_view charset, EscapedText* text) {
  encoding_ = encoding;
  text_ = text;
  encodingError_ = notUtf8_ = false;
  refusal_.clear();
  escape_ = high_ = 0;
  bits_ = 0;
  count_ = padding_ = 0;
  sequenceLength_ = bytesSeen_ = 0;
  charsetName_ = charset;
  if (charset == "UTF-8" || charset == "UTF8") {
    charset_ = Charset::Utf8;
  } else if (charset == "US-ASCII" || charset == "ASCII") {
    charset_ = Charset::Ascii;
  } else if (charset == "ISO-8859-1" || charset == "ISO8859-1" || charset == "LATIN1") {
    charset_ = Charset::Latin1;
  } else if (charset == "WINDOWS-1252" || charset == "CP1252") {
    charset_ = Charset::Windows1252;
  } else {
    charset_ = Charset::Unknown;
    // Byte drops the bytes of such a value, but Add still undoes the encoding, so an encoding
    // error is found and outranks this refusal.
    refusal_ = "the charset " + charsetName_ + ", which this reader does not know";
  }
}

void ValueDecoder::Add(std::string_view bytes) {
  if (encodingError_) return;
  // The common value, plain UTF-8 (past its first bytes, where a byte
  // order mark may be), goes a run of ASCII at a time.
  if (encoding_ == Encoding::None && charset_ == Charset::Utf8) {
    while (!bytes.empty()) {
      std::size_t run = 0;
      // In the middle of a multi-byte character even an ASCII byte must go through Byte, which
      // finds the sequence broken; after an error Byte discards the rest.
      if (sequenceLength_ == 0 && !notUtf8_ && (bytesSeen_ >= 3 || static_cast<unsigned char>(bytes[0]) < 0x80))
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
      if (run > 0) {
        if (text_ != nullptr) text_->AddAscii(bytes.substr(0, run));
        bytesSeen_ += run;
        bytes.remove_prefix(run);
        continue;
      }
      Byte(static_cast<unsigned char>(bytes[0]));
      bytes.remove_prefix(1);
    }
    return;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (encoding_) {
      case Encoding::None: Byte(byte); break;
      case Encoding::QuotedPrintable:
        if (escape_ == 0) {
          if (byte == '=') {
            escape_ = 1;
          } else {
            Byte(byte);
          }
        } else if (const int digit = HexDigitValue(byte); digit < 0) {
          encodingError_ = true;
          return;
        } else if (escape_ == 1) {
          high_ = digit;
          escape_ = 2;
        } else {
          // For =C3 the digits are 12 and 3, giving 12 * 16 + 3 = 195. The state is kept in
          // members, so an escape may be split between two calls.
          Byte(static_cast<unsigned char>(high_ * 16 + digit));
          escape_ = 0;
        }
        break;
      case Encoding::Base64: {
        int value;
        if (byte >= 'A' && byte <= 'Z') value = byte - 'A';
        else if (byte >= 'a' && byte <= 'z') value = byte - 'a' + 26;
        else if (byte >= '0' && byte <= '9') value = byte - '0' + 52;
        else if (byte == '+') value = 62;
        else if (byte == '/') value = 63;
        else if (byte == '=') { ++padding_; break; }
        else if (byte == ' ' || byte == '\t') break;
        else { encodingError_ = true; return; }
        // Padding may only be followed by more padding or blanks; a further digit is an error.
        if (padding_ > 0) {
          encodingError_ = true;
          return;
        }
        bits_ = (bits_ << 6) | static_cast<unsigned>(value);
        // Four digits of 6 bits make three bytes: TWFu is 19, 22, 5, 46, which gives the bytes of
        // "Man".
        if (++count_ == 4) {
          Byte(static_cast<unsigned char>(bits_ >> 16));
          Byte(static_cast<unsigned char>(bits_ >> 8));
          Byte(static_cast<unsigned char>(bits_));
          bits_ = 0;
          count_ = 0;
        }
        break;
      }
    }
  }
}

void ValueDecoder::Byte(unsigned char byte) {
  ++bytesSeen_;
  switch (charset_) {
    case Charset::Unknown: return;
    case Charset::Ascii:
    case Charset::Latin1:
    case Charset::Windows1252: {
      if (!refusal_.empty()) return;
      char32_t character = byte;
      if (byte >= 0x80 && charset_ == Charset::Ascii) character = 0;
      if (byte >= 0x80 && byte < 0xA0 && charset_ == Charset::Windows1252) character = Windows1252Character(byte);
      // Zero marks a byte without a character; a real zero byte is below 0x80 and passes. The
      // first refusal stands, and later bytes are ignored.
      if (byte >= 0x80 && character == 0) {
        refusal_ = "a byte " + std::to_string(byte) + " that " + charsetName_ + " has no character for";
        return;
      }
      Character(character);
      return;
    }
    case Charset::Utf8: break;
  }
  if (notUtf8_) return;
  if (sequenceLength_ == 0 && byte < 0x80) {
    Character(byte);
    return;
  }
  sequence_[sequenceLength_++] = byte;
  const std::string_view bytes(reinterpret_cast<const char*>(sequence_), sequenceLength_);
  // A byte order mark at the start of the value is no character of it.
  if (bytesSeen_ <= 3 && bytesSeen_ == sequenceLength_ && std::string_view("\xEF\xBB\xBF").starts_with(bytes)) {
    if (sequenceLength_ == 3) sequenceLength_ = 0;
    return;
  }
  const Utf8Sequence sequence = DecodeUtf8Sequence(bytes);
  if (sequence.kind == Utf8Sequence::Kind::CutShort) return;
  if (sequence.kind == Utf8Sequence::Kind::Broken) {
    notUtf8_ = true;
    return;
  }
  sequenceLength_ = 0;
  Character(sequence.character);
}

// Call it once for each Start, since the leftover base64 digits are not cleared. Characters passed
// on before an error stay in the text.
void ValueDecoder::Finish(std::string& error, std::string& refusal) {
  if (encoding_ == Encoding::QuotedPrintable && escape_ != 0) encodingError_ = true;
  if (encoding_ == Encoding::Base64 && !encodingError_) {
    // One leftover digit has only 6 bits, too few for a byte. Missing padding is accepted. Two
    // digits hold 12 bits, of which the low 4 are dropped (TQ gives 1232 >> 4 = 77, "M"); three
    // hold 18, of which the low 2 are dropped.
    if (count_ == 1 || padding_ > 2) {
      encodingError_ = true;
    } else if (count_ == 2) {
      Byte(static_cast<unsigned char>(bits_ >> 4));
    } else if (count_ == 3) {
      Byte(static_cast<unsigned char>(bits_ >> 10));
      Byte(static_cast<unsigned char>(bits_ >> 2));
    }
  }
  // Checked after the base64 flush, because those last bytes may complete a character: in w6k=
  // both bytes of it, C3 and A9, come only from the flush.
  if (charset_ == Charset::Utf8 && sequenceLength_ > 0) notUtf8_ = true;
  error.clear();
  refusal.clear();
  if (encodingError_) {
    error = encoding_ == Encoding::QuotedPrintable ? "a quoted-printable value with a bad = escape"
                                                   : "a base64 value that is not base64";
  } else if (notUtf8_) {
    error = "a value that is not UTF-8";
  } else {
    refusal = refusal_;
  }
}

}  // namespace orbilex
