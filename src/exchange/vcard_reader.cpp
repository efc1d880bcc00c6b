#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "exchange/row_store.h"
#include "exchange/vcard_format.h"
#include "exchange/vcard_value.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// The components of a value split at each separator not escaped by a
// backslash, the escapes still in them.
std::vector<std::u32string> SplitAt(const std::u32string& value, char32_t separator) {
  // Starts with one part, so an empty value gives one empty part rather than none. A backslash is
  // copied with the character after it, which keeps an escaped separator from splitting: a\;b;c
  // gives a\;b and c.
  std::vector<std::u32string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == U'\\' && i + 1 < value.size()) {
      parts.back() += value[i];
      parts.back() += value[++i];
    } else if (value[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

std::u32string Unescaped(std::u32string_view value, bool version21) {
  std::u32string text;
  Unescape(value, version21, text);
  return text;
}

// A name from N: prefix, given, additional, family and suffix names.
std::u32string NameFromParts(const std::u32string& value, bool version21) {
  const std::vector<std::u32string> parts = SplitAt(value, U';');
  std::u32string name;
  // The indexes follow the order in which N stores its parts: family, given, additional, prefix,
  // suffix. "Family;Given;;Dr.;" thus becomes "Dr. Given Family", with empty parts adding no
  // space.
  for (std::size_t index : {3, 1, 2, 0, 4}) {
    if (index >= parts.size()) continue;
    // 3.0 and 4.0 may give several names in one part, split by commas.
    const std::vector<std::u32string> pieces = version21 ? std::vector{parts[index]} : SplitAt(parts[index], U',');
    for (const std::u32string& piece : pieces) {
      // Unescaping comes after both splits; done earlier, an escaped comma or semicolon would look
      // like a separator.
      const std::u32string text = Unescaped(piece, version21);
      if (text.empty()) continue;
      if (!name.empty()) name += U' ';
      name += text;
    }
  }
  return name;
}

// The escaped text kept of FN, N and EMAIL: more than kHeldCharacters once
// the escapes are read (each stands for one character of two), and an N
// of five parts split by commas read whole. Of a longer N the name is made
// of what is kept.
constexpr std::size_t kHeldEscaped = 8 * kHeldCharacters;
// The EMAIL of a card kept in memory; more go to a store on disk, each as
// much of its escaped text as gives kHeldCharacters once the escapes are
// read.
constexpr std::size_t kHeldEmails = 64;
constexpr std::size_t kStoredEscaped = 2 * kHeldCharacters + 2;

// The properties the reader uses; the rest are passed over unread.
enum class Property { Other, Begin, End, Version, FullName, Name, Email };

Property PropertyNamed(std::string_view name) {
  if (name == "BEGIN") return Property::Begin;
  if (name == "END") return Property::End;
  if (name == "VERSION") return Property::Version;
  if (name == "FN") return Property::FullName;
  if (name == "N") return Property::Name;
  if (name == "EMAIL") return Property::Email;
  return Property::Other;
}

// The head of a content line, "group.NAME;PARAM=x;BARE:", read a byte at a
// time: the name in capitals, without its group, and of the parameters
// only what decoding a value needs.
class LineHead {
 public:
  void Clear() {
    state_ = State::Name;
    nameLength_ = 0;
    nameTooLong_ = false;
    encoding_.reset();
    charset_.reset();
    quotedPrintableBare_ = base64Bare_ = false;
  }
  // Takes the byte; true when it is the colon that ends the head.
  bool Take(char c) {
    if (state_ == State::Name) {
      if (c == ':' || c == ';') {
        if (c == ':') return End();
        StartParameter();
        return false;
      }
      if (c == '.') {
        nameLength_ = 0;
        nameTooLong_ = false;
      } else if (nameLength_ < sizeof name_) {
        name_[nameLength_++] = AsciiUpper(c);
      } else {
        nameTooLong_ = true;
      }
      return false;
    }
    // A parameter.
    if (c == '"') quoted_ = !quoted_;
    if (!quoted_ && (c == ';' || c == ':')) {
      EndParameter();
      if (c == ':') return End();
      StartParameter();
      return false;
    }
    if (!equals_ && c == '=') {
      equals_ = true;
      return false;
    }
    HeldBytes& part = equals_ ? parameterValue_ : parameterName_;
    part.Add(c);
    return false;
  }
  bool Whole() const { return state_ == State::Value; }
  std::string_view KnownName() const { return nameTooLong_ ? std::string_view() : name(); }
  Property property() const { return nameTooLong_ ? Property::Other : PropertyNamed(name()); }
  std::string_view name() const { return {name_, nameLength_}; }
  bool QuotedPrintable() const {
    return (encoding_ && EqualIgnoringAsciiCase(*encoding_, "QUOTED-PRINTABLE")) || quotedPrintableBare_;
  }
  ValueDecoder::Encoding Encoding() const {
    if (QuotedPrintable()) return ValueDecoder::Encoding::QuotedPrintable;
    const std::string_view encoding = encoding_ ? std::string_view(*encoding_) : std::string_view();
    if (EqualIgnoringAsciiCase(encoding, "B") || EqualIgnoringAsciiCase(encoding, "BASE64") || base64Bare_)
      return ValueDecoder::Encoding::Base64;
    return ValueDecoder::Encoding::None;
  }
  // In capitals, as messages name it.
  std::string_view Charset() const { return charset_ ? std::string_view(*charset_) : std::string_view("UTF-8"); }

 private:
  enum class State { Name, Parameter, Value };
  bool End() {
    state_ = State::Value;
    return true;
  }
  void StartParameter() {
    state_ = State::Parameter;
    quoted_ = equals_ = false;
    parameterName_.Clear();
    parameterValue_.Clear();
  }
  void EndParameter() {
    if (!equals_) {
      // A bare parameter: its name is its value.
      const bool whole = parameterName_.whole();
      const std::string bare = AsciiUpperCase(parameterName_.text());
      if (whole && bare == "QUOTED-PRINTABLE") quotedPrintableBare_ = true;
      if (whole && bare == "BASE64") base64Bare_ = true;
      return;
    }
    if (!parameterName_.whole()) return;
    const std::string name = AsciiUpperCase(parameterName_.text());
    std::optional<std::string>* kept = name == "ENCODING" ? &encoding_ : name == "CHARSET" ? &charset_ : nullptr;
    // The first of a name counts.
    if (kept == nullptr || *kept) return;
    std::string value = parameterValue_.text();
    const bool whole = parameterValue_.whole();
    if (whole && value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (kept == &charset_) value = AsciiUpperCase(value);
    *kept = std::move(value);
  }

  State state_ = State::Name;
  char name_[8] = {};  // enough for the names the reader uses
  std::size_t nameLength_ = 0;
  bool nameTooLong_ = false;
  bool quoted_ = false, equals_ = false;
  HeldBytes parameterName_, parameterValue_;
  std::optional<std::string> encoding_, charset_;
  bool quotedPrintableBare_ = false, base64Bare_ = false;
};

// A card as far as it is read, its values decoded but still escaped: the
// escapes depend on its version, which may come anywhere in it.
struct Card {
  long line = 0;
  std::string version;
  bool hasFullName = false, hasName = false;
  EscapedText fullName{kHeldEscaped}, name{kHeldEscaped};
  std::vector<std::pair<long, EscapedText>> emails;  // with their lines
  std::size_t emailCount = 0;
  RowStore moreEmails;  // past kHeldEmails: their escaped text and lengths
  std::string refusal;

  void Clear(long begun) {
    line = begun;
    version.clear();
    hasFullName = hasName = false;
    fullName.Clear();
    name.Clear();
    emailCount = 0;
    refusal.clear();
  }
};

// Reads the bytes of the source a piece at a time.
class Bytes {
 public:
  explicit Bytes(ByteSource& source) : source_(source) { buffer_.resize(kPiece); }

  // The bytes at hand, at least count of them unless the input ends
  // first (count at most 4).
  std::string_view Window(std::size_t count = 1) {
    if (size_ - at_ < count) Fill();
    return {buffer_.data() + at_, size_ - at_};
  }
  void Skip(std::size_t count) { at_ += count; }

 private:
  static constexpr std::size_t kPiece = 65536;
  void Fill() {
    std::memmove(buffer_.data(), buffer_.data() + at_, size_ - at_);
    size_ -= at_;
    at_ = 0;
    while (!ended_ && size_ < 4) {
      const std::size_t got = source_.Read(buffer_.data() + size_, kPiece - size_);
      if (got == 0) ended_ = true;
      size_ += got;
    }
  }

  ByteSource& source_;
  std::string buffer_;
  std::size_t at_ = 0, size_ = 0;
  bool ended_ = false;
};

class VcardReader {
 public:
  VcardReader(ByteSource& source, const EntryTaker& take, std::vector<VcardContentLine>* lines = nullptr)
      : bytes_(source), take_(take), lines_(lines) {}

  std::optional<FormatError> Read() {
    if (bytes_.Window(3).starts_with("\xEF\xBB\xBF")) bytes_.Skip(3);
    while (!error_ && !bytes_.Window().empty()) {
      const std::string_view window = bytes_.Window(2);
      const char first = window[0];
      if (first == ' ' || first == '\t') {
        // A line of spaces and TABs holds nothing; another that begins
        // with one continues no line.
        if (!SkipBlankLine()) return Fail(line_, "a folded line that continues no line");
        continue;
      }
      if (SkipLineEnd(window)) continue;
      if (!ContentLine()) return error_;
    }
    if (!error_ && inCard_) return Fail(card_.line, "a card begun here with no END:VCARD");
    return error_;
  }

 private:
  std::optional<FormatError> Fail(long line, std::string message) {
    if (!error_) error_ = FormatError{line, 0, std::move(message)};
    return error_;
  }

  // Steps past a line that begins with a space or a TAB; false when it
  // holds anything else.
  bool SkipBlankLine() {
    for (;;) {
      const std::string_view window = bytes_.Window(2);
      if (window.empty()) return true;  // the input ends
      const char c = window[0];
      if (c == ' ' || c == '\t') {
        bytes_.Skip(1);
        continue;
      }
      return SkipLineEnd(window);
    }
  }

  // Steps past the line end that begins window (the bytes at hand, two of
  // them unless the input ends): LF, CR LF, or a CR that ends the input;
  // false when none begins it.
  bool SkipLineEnd(std::string_view window) {
    if (window.empty()) return false;
    const char c = window[0];
    if (c != '\n' && !(c == '\r' && (window.size() == 1 || window[1] == '\n'))) return false;
    bytes_.Skip(c == '\n' || window.size() == 1 ? 1 : 2);
    ++line_;
    return true;
  }

  // A logical line: the physical line at hand and those that continue it
  // (a folded line, which begins with a space or a TAB; after a
  // quoted-printable value that ends in "=", the next line as it stands).
  // Its head is read as it comes, its value taken as the property needs
  // it. False at an error.
  bool ContentLine() {
    const long number = line_;
    head_.Clear();
    value_.Clear();
    property_ = Property::Other;
    quotedPrintable_ = false;
    equalsPending_ = 0;
    bool lineEnded = false;
    for (;;) {
      lineEnded = PhysicalLine();
      // What comes next: the end of the input, a line that continues this
      // one, or another.
      const std::string_view next = bytes_.Window(1);
      if (!lineEnded || next.empty()) break;
      if (quotedPrintable_ && equalsPending_ > 0) {
        --equalsPending_;  // a soft line break
        continue;
      }
      if (next[0] == ' ' || next[0] == '\t') {
        bytes_.Skip(1);
        continue;
      }
      break;
    }
    if (!head_.Whole()) {
      Fail(number, "a line without : (neither a property nor a folded line)");
      return false;
    }
    if (lines_ != nullptr) lines_->push_back({number, lineEnded ? line_ - 1 : line_, std::string(head_.KnownName())});
    FlushEquals();
    return EndContentLine(number);
  }

  // Takes the bytes of the physical line at hand and its line end; false
  // when the input ended without one.
  bool PhysicalLine() {
    for (;;) {
      const std::string_view window = bytes_.Window(2);
      if (window.empty()) return false;
      const char* found = static_cast<const char*>(std::memchr(window.data(), '\n', window.size()));
      std::size_t end = found != nullptr ? static_cast<std::size_t>(found - window.data()) : window.size();
      // A CR before the LF, or at the end of the input, is part of the
      // line end; whether a CR at the end of the bytes at hand is, the
      // next piece tells (Window gives more than one byte unless the
      // input ends).
      std::size_t content = end;
      if (content > 0 && window[content - 1] == '\r') {
        --content;
        if (found == nullptr && window.size() > 1) --end;
      }
      Content(window.substr(0, content));
      bytes_.Skip(end);
      if (found != nullptr) {
        bytes_.Skip(1);
        ++line_;
        return true;
      }
      if (end == window.size() && bytes_.Window(1).empty()) return false;
    }
  }

  // Bytes of the logical line.
  void Content(std::string_view bytes) {
    std::size_t at = 0;
    while (!head_.Whole() && at < bytes.size()) {
      if (head_.Take(bytes[at++])) StartValue();
    }
    if (at == bytes.size()) return;
    bytes.remove_prefix(at);
    if (!quotedPrintable_) {
      Value(bytes);
      return;
    }
    // A value's "=" at the end of the line may be a soft line break: it
    // waits for what follows.
    const std::size_t last = bytes.find_last_not_of('=');
    if (last == std::string_view::npos) {
      equalsPending_ += bytes.size();
      return;
    }
    FlushEquals();
    Value(bytes.substr(0, last + 1));
    equalsPending_ = bytes.size() - last - 1;
  }

  void FlushEquals() {
    static constexpr std::string_view kEquals = "================";
    while (equalsPending_ > 0) {
      const std::size_t run = std::min(equalsPending_, kEquals.size());
      Value(kEquals.substr(0, run));
      equalsPending_ -= run;
    }
  }

  void StartValue() {
    property_ = head_.property();
    quotedPrintable_ = head_.QuotedPrintable();
    if (property_ == Property::FullName || property_ == Property::Name || property_ == Property::Email) {
      decoded_.Clear();
      decoder_.Start(head_.Encoding(), head_.Charset(), &decoded_);
    }
  }

  void Value(std::string_view bytes) {
    switch (property_) {
      case Property::Other: return;
      case Property::Begin:
      case Property::End:
      case Property::Version: value_.Add(bytes); return;
      case Property::FullName:
      case Property::Name:
      case Property::Email: decoder_.Add(bytes); return;
    }
  }

  bool EndContentLine(long number) {
    const std::string& value = value_.text();
    if (property_ == Property::Begin) {
      if (!EqualIgnoringAsciiCase(value, "VCARD") || !value_.whole()) {
        Fail(number, "BEGIN:" + value + " where a card belongs");
        return false;
      }
      if (inCard_) {
        Fail(number, "a card inside a card");
        return false;
      }
      inCard_ = true;
      card_.Clear(number);
      return true;
    }
    if (!inCard_) {
      Fail(number, "a line outside a card (no BEGIN:VCARD before it)");
      return false;
    }
    if (property_ == Property::End) {
      if (!EqualIgnoringAsciiCase(value, "VCARD") || !value_.whole()) {
        Fail(number, "END:" + value + " inside a card");
        return false;
      }
      EndCard();
      inCard_ = false;
      return true;
    }
    if (property_ == Property::Version) {
      card_.version = value;
      if (!value_.whole() || (value != "2.1" && value != "3.0" && value != "4.0"))
        card_.refusal = "a vCard of version " + value + ", which this reader does not know";
      return true;
    }
    if (property_ == Property::Other) return true;
    std::string error, refusal;
    decoder_.Finish(error, refusal);
    if (!error.empty()) {
      Fail(number, error);
      return false;
    }
    if (!refusal.empty()) {
      if (card_.refusal.empty()) card_.refusal = refusal + " (in " + std::string(head_.name()) + ")";
      return true;
    }
    if (property_ == Property::FullName) {
      if (!card_.hasFullName) std::swap(card_.fullName, decoded_);
      card_.hasFullName = true;
    } else if (property_ == Property::Name) {
      if (!card_.hasName) std::swap(card_.name, decoded_);
      card_.hasName = true;
    } else {
      AddEmail(number);
    }
    return true;
  }

  void AddEmail(long number) {
    if (card_.emailCount < kHeldEmails) {
      if (card_.emails.size() <= card_.emailCount) card_.emails.emplace_back(0, EscapedText(kHeldEscaped));
      card_.emails[card_.emailCount].first = number;
      std::swap(card_.emails[card_.emailCount].second, decoded_);
    } else {
      if (card_.emailCount == kHeldEmails) card_.moreEmails.Clear();
      // The text with its length by the escapes of 2.1, then its length
      // by those of 3.0 and 4.0: the card's version may come later.
      const std::u32string_view held = decoded_.held();
      card_.moreEmails.Field(held.substr(0, kStoredEscaped), decoded_.UnescapedLength(true), false);
      card_.moreEmails.Field({}, decoded_.UnescapedLength(false), false);
      card_.moreEmails.EndRow(number, false);
    }
    ++card_.emailCount;
  }

  // What a card gives at its end: an entry for each EMAIL, all with its
  // name as their description, or the card refused as one entry.
  void EndCard() {
    const bool version21 = card_.version == "2.1";
    std::u32string& description = description_;
    std::size_t descriptionLength = 0;
    description.clear();
    if (card_.hasFullName && !card_.fullName.empty()) {
      Unescape(card_.fullName.held(), version21, description);
      descriptionLength = card_.fullName.UnescapedLength(version21);
    } else if (card_.hasName) {
      description = NameFromParts(card_.name.held(), version21);
      // Of a name too long to be read whole, the rest counts as it stands.
      descriptionLength = description.size();
    }
    if (description.size() > kHeldCharacters) description.resize(kHeldCharacters);
    descriptionLength = std::max(descriptionLength, description.size());
    std::string refusal = card_.refusal;
    if (refusal.empty() && card_.emailCount == 0) refusal = "a card without EMAIL";
    if (!refusal.empty()) {
      ReadEntry refused;
      refused.line = card_.line;
      refused.category = Category::Email;
      refused.description = description;
      refused.descriptionLength = descriptionLength;
      refused.refusal = std::move(refusal);
      take_(std::move(refused));
      return;
    }
    for (std::size_t i = 0; i < std::min(card_.emailCount, kHeldEmails); ++i) {
      const auto& [line, address] = card_.emails[i];
      TakeEmail(line, address.held(), version21, address.UnescapedLength(version21), description, descriptionLength);
    }
    if (card_.emailCount <= kHeldEmails) return;
    RowStore::StoredField text, otherLength;
    long line = 0;
    while (card_.moreEmails.Next(text, line) == RowStore::Got::Field &&
           card_.moreEmails.Next(otherLength, line) == RowStore::Got::Field &&
           card_.moreEmails.Next(otherLength, line) == RowStore::Got::RowEnd)
      TakeEmail(line, text.text, version21, version21 ? text.length : otherLength.length, description,
                descriptionLength);
  }

  // Hands on an entry of the escaped address. One entry is handed on again
  // and again, its texts' buffers kept: a card costs no allocation.
  void TakeEmail(long line, std::u32string_view escaped, bool version21, std::size_t length,
                 const std::u32string& description, std::size_t descriptionLength) {
    ReadEntry& email = entry_;
    email.line = line;
    email.category = Category::Email;
    email.link = false;
    email.refusal.clear();
    Unescape(escaped, version21, email.address);
    if (email.address.size() > kHeldCharacters) email.address.resize(kHeldCharacters);
    email.addressLength = std::max(length, email.address.size());
    email.description.assign(description);
    email.descriptionLength = descriptionLength;
    take_(std::move(email));
  }

  Bytes bytes_;
  const EntryTaker& take_;
  std::vector<VcardContentLine>* lines_;  // where each content line is told, if anywhere
  long line_ = 1;  // of the physical line at hand
  LineHead head_;
  Property property_ = Property::Other;
  bool quotedPrintable_ = false;
  std::size_t equalsPending_ = 0;  // "=" at the end of the value, not yet taken
  HeldBytes value_;  // of BEGIN, END and VERSION
  ValueDecoder decoder_;  // of FN, N and EMAIL
  EscapedText decoded_{kHeldEscaped};
  bool inCard_ = false;
  Card card_;
  std::u32string description_;  // of the card at its end
  ReadEntry entry_;
  std::optional<FormatError> error_;
};

}  // namespace

std::optional<FormatError> ReadVcard(ByteSource& source, const EntryTaker& take) {
  return VcardReader(source, take).Read();
}

std::optional<FormatError> ReadVcardContentLines(std::string_view bytes, std::vector<VcardContentLine>& lines) {
  lines.clear();
  ByteSource source = ByteSource::OfBytes(bytes);
  const EntryTaker ignore = [](ReadEntry&&) {};
  return VcardReader(source, ignore, &lines).Read();
}

}  // namespace orbilex
