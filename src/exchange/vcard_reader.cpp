#include <array>
#include <optional>
#include <vector>

#include "exchange/exchange_text.h"
#include "exchange/vcard_format.h"
#include "exchange/windows_1252.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// What a logical line of the file (folded lines joined) holds.
struct ContentLine {
  long line = 0;
  std::string name;                                      // in capitals, without its group
  std::vector<std::pair<std::string, std::string>> parameters;  // names in capitals; a bare one has no name
  std::string value;                                     // as written, still encoded
};

// Splits "group.NAME;PARAM=x;BARE:value"; false when there is no colon.
// Without withValue, the value is left out: the name and parameters alone.
bool ParseContentLine(std::string_view text, ContentLine& line, bool withValue = true) {
  std::size_t at = 0;
  const std::size_t nameEnd = text.find_first_of(";:");
  if (nameEnd == std::string_view::npos) return false;
  std::string_view name = text.substr(0, nameEnd);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  line.name = AsciiUpperCase(name);
  at = nameEnd;
  while (at < text.size() && text[at] == ';') {
    ++at;
    std::string parameter;
    bool quoted = false;
    while (at < text.size() && (quoted || (text[at] != ';' && text[at] != ':'))) {
      if (text[at] == '"') quoted = !quoted;
      parameter += text[at++];
    }
    const std::size_t equals = parameter.find('=');
    if (equals == std::string::npos) {
      line.parameters.emplace_back("", AsciiUpperCase(parameter));
    } else {
      std::string value = parameter.substr(equals + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      line.parameters.emplace_back(AsciiUpperCase(parameter.substr(0, equals)), value);
    }
  }
  if (at >= text.size() || text[at] != ':') return false;
  if (withValue) line.value = std::string(text.substr(at + 1));
  return true;
}

std::optional<std::string> Parameter(const ContentLine& line, std::string_view name) {
  for (const auto& [key, value] : line.parameters)
    if (key == name) return value;
  return std::nullopt;
}

bool HasBare(const ContentLine& line, std::string_view value) {
  for (const auto& [key, bare] : line.parameters)
    if (key.empty() && bare == value) return true;
  return false;
}

bool QuotedPrintable(const ContentLine& line) {
  return AsciiUpperCase(Parameter(line, "ENCODING").value_or("")) == "QUOTED-PRINTABLE" ||
         HasBare(line, "QUOTED-PRINTABLE");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> FromQuotedPrintable(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

std::optional<std::string> FromBase64(std::string_view text) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0, padding = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') { ++padding; continue; }
    else if (c == ' ' || c == '\t') continue;
    else return std::nullopt;
    if (padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(value);
    if (++count == 4) {
      bytes += static_cast<char>(bits >> 16);
      bytes += static_cast<char>(bits >> 8);
      bytes += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || padding > 2) return std::nullopt;
  if (count == 2) bytes += static_cast<char>(bits >> 4);
  if (count == 3) {
    bytes += static_cast<char>(bits >> 10);
    bytes += static_cast<char>(bits >> 2);
  }
  return bytes;
}

struct Decoded {
  std::optional<std::u32string> text;
  std::string refusal;  // a charset the reader does not know, or bytes it does not allow
  std::string error;    // the value is not in its encoding
};

Decoded DecodeValue(const ContentLine& line) {
  Decoded decoded;
  std::optional<std::string> bytes = line.value;
  const std::string encoding = AsciiUpperCase(Parameter(line, "ENCODING").value_or(""));
  if (QuotedPrintable(line)) {
    bytes = FromQuotedPrintable(line.value);
    if (!bytes) decoded.error = "a quoted-printable value with a bad = escape";
  } else if (encoding == "B" || encoding == "BASE64" || HasBare(line, "BASE64")) {
    bytes = FromBase64(line.value);
    if (!bytes) decoded.error = "a base64 value that is not base64";
  }
  if (!bytes) return decoded;
  const std::string charset = AsciiUpperCase(Parameter(line, "CHARSET").value_or("UTF-8"));
  std::u32string text;
  if (charset == "UTF-8" || charset == "UTF8") {
    std::size_t badAt = 0;
    std::optional<std::u32string> utf8 = DecodeUtf8(*bytes, badAt);
    if (!utf8) {
      decoded.error = "a value that is not UTF-8";
      return decoded;
    }
    text = std::move(*utf8);
  } else if (charset == "US-ASCII" || charset == "ASCII" || charset == "ISO-8859-1" || charset == "ISO8859-1" ||
             charset == "LATIN1" || charset == "WINDOWS-1252" || charset == "CP1252") {
    for (char c : *bytes) {
      const auto byte = static_cast<unsigned char>(c);
      char32_t character = byte;
      if (byte >= 0x80 && (charset == "US-ASCII" || charset == "ASCII")) character = 0;
      if (byte >= 0x80 && byte < 0xA0 && (charset == "WINDOWS-1252" || charset == "CP1252"))
        character = Windows1252Character(byte);
      if (byte >= 0x80 && character == 0) {
        decoded.refusal = "a byte " + std::to_string(byte) + " that " + charset + " has no character for";
        return decoded;
      }
      text += character;
    }
  } else {
    decoded.refusal = "the charset " + charset + ", which this reader does not know";
    return decoded;
  }
  decoded.text = std::move(text);
  return decoded;
}

// The components of a value split at each separator not escaped by a
// backslash, the escapes still in them.
std::vector<std::u32string> SplitAt(const std::u32string& value, char32_t separator) {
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

// The text of a value: the escapes of 3.0 and 4.0 (\\, \, \; \n), or of
// 2.1 (\; only); any other backslash is a character of the text.
std::u32string Unescaped(const std::u32string& value, bool version21) {
  std::u32string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == U'\\' && i + 1 < value.size()) {
      const char32_t next = value[i + 1];
      if (next == U';' || (!version21 && (next == U'\\' || next == U','))) {
        text += next;
        ++i;
        continue;
      }
      if (!version21 && (next == U'n' || next == U'N')) {
        text += U'\n';
        ++i;
        continue;
      }
    }
    text += value[i];
  }
  return text;
}

// A name from N: prefix, given, additional, family and suffix names.
std::u32string NameFromParts(const std::u32string& value, bool version21) {
  const std::vector<std::u32string> parts = SplitAt(value, U';');
  std::u32string name;
  for (std::size_t index : {3, 1, 2, 0, 4}) {
    if (index >= parts.size()) continue;
    // 3.0 and 4.0 may give several names in one part, split by commas.
    const std::vector<std::u32string> pieces = version21 ? std::vector{parts[index]} : SplitAt(parts[index], U',');
    for (const std::u32string& piece : pieces) {
      const std::u32string text = Unescaped(piece, version21);
      if (text.empty()) continue;
      if (!name.empty()) name += U' ';
      name += text;
    }
  }
  return name;
}

// A card as far as it is read, its values decoded but still escaped: the
// escapes depend on its version, which may come anywhere in it.
struct Card {
  long line = 0;
  std::string version;
  std::optional<std::u32string> fullName, name;
  std::vector<std::pair<long, std::u32string>> emails;  // with their lines
  std::string refusal;
};

struct PhysicalLine {
  long number;
  std::string_view text;
};

std::vector<PhysicalLine> PhysicalLines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<PhysicalLine> lines;
  long number = 1;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool Folded(std::string_view text) { return !text.empty() && (text[0] == ' ' || text[0] == '\t'); }

// The logical line that begins at physical[i], with the folded lines that
// continue it; i is left at the last of them. A quoted-printable value
// ending in "=" goes on in the next line as it stands.
std::string Unfolded(const std::vector<PhysicalLine>& physical, std::size_t& i) {
  std::string text(physical[i].text);
  // Whether the value is quoted-printable is told by the line's name and
  // parameters, once they are whole: they are read once, so that a value
  // folded over many lines costs its length, not its length squared.
  std::optional<bool> quotedPrintable;
  bool headMayBeWhole = true;  // a colon came since the last look
  while (i + 1 < physical.size()) {
    if (!quotedPrintable && headMayBeWhole) {
      ContentLine head;
      if (ParseContentLine(text, head, false)) quotedPrintable = QuotedPrintable(head);
    }
    const std::string_view next = physical[i + 1].text;
    headMayBeWhole = next.find(':') != std::string_view::npos;
    if (quotedPrintable.value_or(false) && text.ends_with('=')) {
      text.pop_back();
      text += next;
    } else if (Folded(next)) {
      text += next.substr(1);
    } else {
      break;
    }
    ++i;
  }
  return text;
}

// What a card gives at its end: an entry for each EMAIL, all with its name
// as their description, or the card refused as one entry.
void AddEntriesOf(const Card& card, std::vector<ReadEntry>& entries) {
  const bool version21 = card.version == "2.1";
  std::u32string description;
  if (card.fullName && !card.fullName->empty()) {
    description = Unescaped(*card.fullName, version21);
  } else if (card.name) {
    description = NameFromParts(*card.name, version21);
  }
  std::string refusal = card.refusal;
  if (refusal.empty() && card.emails.empty()) refusal = "a card without EMAIL";
  if (!refusal.empty()) {
    ReadEntry refused;
    refused.line = card.line;
    refused.category = Category::Email;
    refused.description = description;
    refused.refusal = refusal;
    entries.push_back(std::move(refused));
    return;
  }
  for (const auto& [emailLine, address] : card.emails) {
    ReadEntry email;
    email.line = emailLine;
    email.category = Category::Email;
    email.address = Unescaped(address, version21);
    email.description = description;
    entries.push_back(std::move(email));
  }
}

// Takes what the card needs of a property inside it: its version, its FN,
// its N and each EMAIL; other properties are passed over. The error when
// the value is not in its encoding; empty otherwise.
std::string TakeProperty(const ContentLine& line, Card& card) {
  if (line.name == "VERSION") {
    card.version = line.value;
    if (line.value != "2.1" && line.value != "3.0" && line.value != "4.0")
      card.refusal = "a vCard of version " + line.value + ", which this reader does not know";
    return "";
  }
  if (line.name != "FN" && line.name != "N" && line.name != "EMAIL") return "";
  Decoded decoded = DecodeValue(line);
  if (!decoded.error.empty()) return decoded.error;
  if (!decoded.text) {
    if (card.refusal.empty()) card.refusal = decoded.refusal + " (in " + line.name + ")";
    return "";
  }
  if (line.name == "FN") {
    if (!card.fullName) card.fullName = std::move(decoded.text);
  } else if (line.name == "N") {
    if (!card.name) card.name = std::move(decoded.text);
  } else {
    card.emails.emplace_back(line.line, std::move(*decoded.text));
  }
  return "";
}

}  // namespace

ReadResult ReadVcard(std::string_view bytes) {
  ReadResult result;
  const std::vector<PhysicalLine> physical = PhysicalLines(bytes);
  std::optional<Card> card;
  auto fail = [&result](long line, std::string message) {
    result.error = FormatError{line, 0, std::move(message)};
    return std::move(result);
  };
  for (std::size_t i = 0; i < physical.size(); ++i) {
    if (Blank(physical[i].text)) continue;
    const long number = physical[i].number;
    if (Folded(physical[i].text)) return fail(number, "a folded line that continues no line");
    ContentLine line;
    if (!ParseContentLine(Unfolded(physical, i), line))
      return fail(number, "a line without : (neither a property nor a folded line)");
    line.line = number;
    const std::string value = AsciiUpperCase(line.value);
    if (line.name == "BEGIN") {
      if (value != "VCARD") return fail(number, "BEGIN:" + line.value + " where a card belongs");
      if (card) return fail(number, "a card inside a card");
      card = Card{};
      card->line = number;
    } else if (!card) {
      return fail(number, "a line outside a card (no BEGIN:VCARD before it)");
    } else if (line.name == "END") {
      if (value != "VCARD") return fail(number, "END:" + line.value + " inside a card");
      AddEntriesOf(*card, result.entries);
      card.reset();
    } else if (std::string error = TakeProperty(line, *card); !error.empty()) {
      return fail(number, error);
    }
  }
  if (card) return fail(card->line, "a card begun here with no END:VCARD");
  return result;
}

}  // namespace orbilex
