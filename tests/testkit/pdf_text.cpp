/*
 * Turns a one-page PDF back into lines of UTF-8 text, so that what was drawn can be compared as
 * text. PdfFile first indexes the objects by scanning the bytes, PageLines then picks out the font
 * and the content streams, GlyphCharacters inverts the font's character map, and DrawText notes
 * the position of every glyph shown. PageLines finally places the glyphs on a grid of equal cells.
 * It relies on one embedded TrueType font of a single width with two-byte glyph codes; a PDF found
 * to be otherwise is refused by throwing Unreadable, which ReadPdfText reports.
 */
#include "testkit/pdf_text.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "support/cp437_glyphs.h"

namespace orbilex::testkit {
namespace {

// A reason the PDF cannot be read; ReadPdfText turns it into its problem.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// The slash counts as a delimiter, so names written without a space between them, as in
// /Type/Page, still separate.
bool IsDelimiter(char c) { return IsSpace(c) || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }

// ---- The file's objects -------------------------------------------------

struct PdfObject {
  std::string dictionary;           // the object's dictionary, or its whole body
  // An offset into the bytes PdfFile was given; the data itself is not copied here.
  std::optional<std::size_t> data;  // where its stream's data starts
  std::string_view rawLength;       // the /Length entry as written
};

// The end of the string, hex string, array or dictionary that starts at at.
std::size_t SkipValue(std::string_view text, std::size_t at) {
  // The position must lie inside the text. Both brackets of a dictionary are tested before a
  // single one, which would start a hex string. Arrays and dictionaries share one depth count, and
  // strings inside them are skipped whole by recursion, so the bracket in [(a]) 5] does not end
  // the array early.
  if (text.compare(at, 2, "<<") == 0 || text[at] == '[') {
    int depth = 0;
    while (at < text.size()) {
      if (text.compare(at, 2, "<<") == 0) {
        ++depth;
        at += 2;
      } else if (text.compare(at, 2, ">>") == 0 || text[at] == ']') {
        at += text[at] == ']' ? 1 : 2;
        if (--depth == 0) return at;
      } else if (text[at] == '[') {
        ++depth;
        ++at;
      } else if (text[at] == '(' || text[at] == '<') {
        at = SkipValue(text, at);
      } else {
        ++at;
      }
    }
    throw Unreadable("unterminated dictionary or array");
  }
  if (text[at] == '<') {
    std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) throw Unreadable("unterminated hex string");
    return end + 1;
  }
  if (text[at] == '(') {
    // Parentheses nest in a string and a backslash takes the next character out of the count: in
    // (a\)b(c)) the depth goes 1, 2, 1, 0 and the last parenthesis is the end.
    int depth = 0;
    for (; at < text.size(); ++at) {
      if (text[at] == '\\')
        ++at;
      else if (text[at] == '(')
        ++depth;
      else if (text[at] == ')' && --depth == 0)
        return at + 1;
    }
    throw Unreadable("unterminated string");
  }
  // A name, number or keyword. Starting one further on keeps a name's own slash from ending it and
  // always moves the caller forward.
  std::size_t end = at + 1;
  while (end < text.size() && !IsDelimiter(text[end])) ++end;
  return end;
}

// The value written after /key in the dictionary (a name, a number, an
// indirect reference "N G R", an array or a dictionary); nothing without one.
std::optional<std::string> Entry(std::string_view dictionary, std::string_view key) {
  std::string name = "/" + std::string(key);
  for (std::size_t at = dictionary.find(name); at != std::string_view::npos; at = dictionary.find(name, at + 1)) {
    std::size_t after = at + name.size();
    // Looking for /Length must pass over /Length1; the search then resumes behind this match.
    if (after < dictionary.size() && !IsDelimiter(dictionary[after])) continue;  // a longer name
    while (after < dictionary.size() && IsSpace(dictionary[after])) ++after;
    if (after >= dictionary.size()) return std::nullopt;
    std::size_t end = SkipValue(dictionary, after);
    std::string value(dictionary.substr(after, end - after));
    // An indirect reference: two integers and R.
    std::size_t next = end;
    // SkipValue stops after the first number, so "5 0 R" has given just "5" here. The value is
    // widened only if digits and a free-standing R follow; in "/Length 120 /Filter" they do not,
    // and "120" stays.
    if (std::isdigit(static_cast<unsigned char>(value[0]))) {
      std::size_t probe = next;
      while (probe < dictionary.size() && IsSpace(dictionary[probe])) ++probe;
      std::size_t generationEnd = probe;
      while (generationEnd < dictionary.size() && std::isdigit(static_cast<unsigned char>(dictionary[generationEnd])))
        ++generationEnd;
      std::size_t r = generationEnd;
      while (r < dictionary.size() && IsSpace(dictionary[r])) ++r;
      if (generationEnd > probe && r < dictionary.size() && dictionary[r] == 'R' &&
          (r + 1 == dictionary.size() || IsDelimiter(dictionary[r + 1])))
        value = std::string(dictionary.substr(after, r + 1 - after));
    }
    return value;
  }
  return std::nullopt;
}

// The object number of an indirect reference "N G R"; nothing otherwise.
std::optional<int> Reference(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->back() != 'R') return std::nullopt;
  // The conversion stops at the first character that is no digit, so "12 0 R" gives 12.
  return std::atoi(value->c_str());
}

// The object numbers of a reference or of an array of references.
std::vector<int> References(const std::optional<std::string>& value) {
  std::vector<int> numbers;
  if (!value) return numbers;
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < value->size()) {
    // Brackets separate words just as spaces do: "[4 0 R 7 0 R]" becomes six words, of which those
    // two places before an R, 4 and 7, are the object numbers.
    std::size_t end = value->find_first_of(" \t\r\n[]", at);
    if (end == std::string::npos) end = value->size();
    if (end > at) words.push_back(value->substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (words[i + 2] == "R") numbers.push_back(std::atoi(words[i].c_str()));
  return numbers;
}

class PdfFile {
 public:
  explicit PdfFile(const std::string& bytes) : bytes_(bytes) { Index(); }

  const std::map<int, PdfObject>& Objects() const { return objects_; }

  // Throws rather than returning nothing, so a dangling reference makes the whole PDF unreadable.
  const PdfObject& Object(int number) const {
    auto found = objects_.find(number);
    if (found == objects_.end()) throw Unreadable("object " + std::to_string(number) + " is missing");
    return found->second;
  }

  // The stream's data, inflated where it is compressed.
  std::string StreamData(const PdfObject& object) const {
    if (!object.data) throw Unreadable("an object without a stream");
    std::size_t length = StreamLength(object);
    if (*object.data + length > bytes_.size()) throw Unreadable("a stream runs past the end of the file");
    std::string data = bytes_.substr(*object.data, length);
    std::optional<std::string> filter = Entry(object.dictionary, "Filter");
    if (!filter) return data;
    // A single filter may be written bare or as an array of one; a chain of several filters is
    // refused.
    if (*filter != "/FlateDecode" && *filter != "[/FlateDecode]" && *filter != "[ /FlateDecode ]")
      throw Unreadable("a stream filter other than FlateDecode: " + *filter);
    return Inflate(data);
  }

 private:
  // Every "N G obj" from the start of the PDF on, each stream's data
  // stepped over by its length.
  void Index() {
    std::size_t at = bytes_.find("%PDF");
    if (at == std::string::npos) throw Unreadable("no %PDF header");
    while ((at = bytes_.find("obj", at)) != std::string::npos) {
      std::size_t start = at;
      at += 3;
      if (at < bytes_.size() && !IsDelimiter(bytes_[at])) continue;
      // Two integers before "obj".
      std::size_t p = start;
      // Reads backwards from "obj": for "12 0 obj" it passes the space, the 0, the next space and
      // the 12, leaving p at the start of the object number. An "endobj" gets this far too, but
      // has no digit before its "obj" and is dropped.
      auto skipBack = [&](auto predicate) {
        while (p > 0 && predicate(bytes_[p - 1])) --p;
      };
      skipBack(IsSpace);
      std::size_t generationEnd = p;
      skipBack([](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
      if (p == generationEnd) continue;
      skipBack(IsSpace);
      std::size_t numberEnd = p;
      skipBack([](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
      if (p == numberEnd) continue;
      int number = std::atoi(bytes_.c_str() + p);

      std::size_t body = at;
      while (body < bytes_.size() && IsSpace(bytes_[body])) ++body;
      PdfObject object;
      if (bytes_.compare(body, 2, "<<") == 0) {
        std::size_t end = SkipValue(bytes_, body);
        object.dictionary = bytes_.substr(body, end - body);
        std::size_t after = end;
        while (after < bytes_.size() && IsSpace(bytes_[after])) ++after;
        if (bytes_.compare(after, 6, "stream") == 0) {
          after += 6;
          // The line break after the keyword is not part of the data. At most one is taken, since
          // a further one could be the first byte of the stream.
          if (bytes_.compare(after, 2, "\r\n") == 0)
            after += 2;
          else if (after < bytes_.size() && (bytes_[after] == '\n' || bytes_[after] == '\r'))
            ++after;
          object.data = after;
          // Stored here because the continue below passes by the common store at the end of the
          // loop.
          objects_[number] = object;
          // Compressed bytes can happen to spell "obj", so the search resumes behind them. A
          // length beyond the end of the file merely ends the search; StreamData reports it if the
          // stream is used.
          at = after + StreamLength(object);
          continue;
        }
        at = end;
      } else {
        // A body that is no dictionary is kept as text up to its end; a bare number stored this
        // way can serve as the length of a stream.
        std::size_t end = bytes_.find("endobj", body);
        if (end == std::string::npos) throw Unreadable("object " + std::to_string(number) + " has no end");
        object.dictionary = bytes_.substr(body, end - body);
        at = end;
      }
      // A number that occurs again replaces the earlier object, so the last definition in the file
      // wins.
      objects_[number] = object;
    }
  }

  // Called both while Index is still filling the map and later from StreamData, so an indirect
  // length is looked up in the map first and in the raw bytes after that.
  std::size_t StreamLength(const PdfObject& object) const {
    std::optional<std::string> length = Entry(object.dictionary, "Length");
    if (!length) throw Unreadable("a stream without a length");
    if (std::optional<int> reference = Reference(length)) {
      // The length may be an object further on, not yet indexed.
      auto found = objects_.find(*reference);
      if (found != objects_.end()) return std::strtoul(found->second.dictionary.c_str(), nullptr, 10);
      std::string mark = std::to_string(*reference) + " 0 obj";
      std::size_t at = bytes_.find(mark, *object.data);
      if (at == std::string::npos) throw Unreadable("the length object " + mark + " is missing");
      return std::strtoul(bytes_.c_str() + at + mark.size(), nullptr, 10);
    }
    return std::strtoul(length->c_str(), nullptr, 10);
  }

  static std::string Inflate(const std::string& data) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw Unreadable("inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    // Each round offers an empty buffer and appends the part that inflate filled, so the output
    // may be of any size. The loop ends when zlib reports the end, an error or no progress.
    while (status == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = inflate(&stream, Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
      if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // data without an end marker
    }
    // Released before the status is checked, so that the throw does not leak zlib's state.
    inflateEnd(&stream);
    if (status != Z_STREAM_END && status != Z_BUF_ERROR) throw Unreadable("a compressed stream is damaged");
    return out;
  }

  // Held by reference: the caller's string must outlive this object, and the data offsets in the
  // index point into it.
  const std::string& bytes_;
  std::map<int, PdfObject> objects_;
};

// ---- The embedded font's character map ----------------------------------

std::uint32_t Read(std::string_view font, std::size_t at, int bytes) {
  // Font numbers are big-endian: the bytes 0x12 0x34 read as 0x1234. The check in front keeps a
  // damaged offset from reading outside the font.
  if (at + bytes > font.size()) throw Unreadable("the font program is cut short");
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(font[at + i]);
  return value;
}

// Which character each glyph draws, from the font's Unicode cmap subtables;
// a glyph that several characters share is read as the lowest of them.
std::map<std::uint16_t, char32_t> GlyphCharacters(std::string_view font) {
  // The table directory has its count at byte 4 and 16-byte records from byte 12, each with its
  // tag first and the table's offset 8 bytes in. Zero can stand for "not found", as the directory
  // itself lies there.
  std::size_t cmap = 0;
  for (std::uint32_t i = 0, tables = Read(font, 4, 2); i < tables; ++i)
    if (font.substr(12 + 16 * i, 4) == "cmap") cmap = Read(font, 12 + 16 * i + 8, 4);
  if (cmap == 0) throw Unreadable("the embedded font has no cmap table");

  std::map<std::uint16_t, char32_t> characters;
  auto add = [&](std::uint32_t character, std::uint32_t glyph) {
    // Glyph 0 is the font's sign for a missing character and says nothing about what was drawn.
    if (glyph == 0 || glyph > 0xFFFF) return;
    auto [it, added] = characters.emplace(static_cast<std::uint16_t>(glyph), character);
    if (!added && character < it->second) it->second = character;
  };
  for (std::uint32_t i = 0, subtables = Read(font, cmap + 2, 2); i < subtables; ++i) {
    std::uint32_t platform = Read(font, cmap + 4 + 8 * i, 2);
    std::uint32_t encoding = Read(font, cmap + 4 + 8 * i + 2, 2);
    // Platform 0 is Unicode, and platform 3 with encoding 1 or 10 is Windows Unicode; the codes of
    // other subtables need not be Unicode.
    if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
    std::size_t table = cmap + Read(font, cmap + 4 + 8 * i + 4, 4);
    std::uint32_t format = Read(font, table, 2);
    if (format == 4) {
      // Format 4 stores twice the segment count, and its arrays lie one behind the other with a
      // reserved word after the first. With 3 segments the ends start at 14, the starts at 22, the
      // deltas at 28 and the offsets at 34.
      std::uint32_t segments = Read(font, table + 6, 2) / 2;
      std::size_t ends = table + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                  offsets = deltas + 2 * segments;
      for (std::uint32_t s = 0; s < segments; ++s) {
        std::uint32_t first = Read(font, starts + 2 * s, 2), last = Read(font, ends + 2 * s, 2);
        std::uint32_t delta = Read(font, deltas + 2 * s, 2), offset = Read(font, offsets + 2 * s, 2);
        for (std::uint32_t c = first; c <= last && c != 0xFFFF; ++c) {
          // Without an offset the glyph is the character plus the delta, modulo 65536: character
          // 65 with delta 65500 gives glyph 29. Otherwise the offset counts from its own position
          // in the table to a list of glyphs, where 0 means none and takes no delta.
          std::uint32_t glyph = offset == 0 ? c : Read(font, offsets + 2 * s + offset + 2 * (c - first), 2);
          if (glyph != 0) add(c, (glyph + delta) & 0xFFFF);
        }
      }
    } else if (format == 12) {
      // Format 12 maps runs of characters to runs of glyphs: a group from 0x41 with first glyph 36
      // gives 0x43 glyph 38. The upper bound keeps a damaged group from running past the last
      // Unicode character.
      for (std::uint32_t g = 0, groups = Read(font, table + 12, 4); g < groups; ++g) {
        std::uint32_t first = Read(font, table + 16 + 12 * g, 4), last = Read(font, table + 20 + 12 * g, 4);
        std::uint32_t glyph = Read(font, table + 24 + 12 * g, 4);
        for (std::uint32_t c = first; c <= last && c <= 0x10FFFF; ++c) add(c, glyph + (c - first));
      }
    }
  }
  return characters;
}

// ---- The page's text ----------------------------------------------------

struct DrawnGlyph {
  double x, y;
  double advance;  // how far the next glyph of the run is drawn on
  std::uint16_t glyph;
};

// Runs the text operators of one content stream, noting where every glyph
// is drawn. Text space is taken as the page's: the filter draws without
// scaling or turning it.
void DrawText(std::string_view content, double advancePerPoint, std::vector<DrawnGlyph>& drawn) {
  // Operands precede their operator, so they collect here and are cleared after each one. An
  // operator not handled below simply drops its operands.
  std::vector<std::string> operands;
  // The line variables hold the start of the current line, x and y where the next glyph goes.
  // Being local, all this state starts afresh with each content stream; scale is a percentage.
  double lineX = 0, lineY = 0, x = 0, y = 0, size = 0, scale = 100, leading = 0;
  auto show = [&](const std::string& string) {
    std::string codes;
    if (string[0] == '<') {
      std::string hex;
      for (char c : string.substr(1, string.size() - 2))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
      // A missing last hex digit counts as 0.
      if (hex.size() % 2 != 0) hex += '0';
      for (std::size_t i = 0; i < hex.size(); i += 2)
        codes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    } else {
      for (std::size_t i = 1; i + 1 < string.size(); ++i) {
        char c = string[i];
        if (c == '\\' && i + 2 < string.size()) {
          c = string[++i];
          if (c >= '0' && c <= '7') {
            int value = 0;
            // Up to three octal digits: \101 gives 65. The loop stops one past the last digit, so
            // i steps back for the outer loop to advance it again.
            for (int n = 0; n < 3 && string[i] >= '0' && string[i] <= '7'; ++n, ++i) value = value * 8 + string[i] - '0';
            --i;
            c = static_cast<char>(value);
          } else if (c == 'n') {
            c = '\n';
          } else if (c == 'r') {
            c = '\r';
          } else if (c == 't') {
            c = '\t';
          }
        }
        codes += c;
      }
    }
    // Each code is a glyph number of two bytes, high byte first: 0x00 0x24 is glyph 36.
    if (codes.size() % 2 != 0) throw Unreadable("a two-byte string of odd length");
    for (std::size_t i = 0; i < codes.size(); i += 2) {
      auto glyph = static_cast<std::uint16_t>(static_cast<unsigned char>(codes[i]) << 8 |
                                              static_cast<unsigned char>(codes[i + 1]));
      // With 0.6 per point, size 10 and scale 100, each glyph moves the next one on by 6.
      double advance = advancePerPoint * size * scale / 100;
      drawn.push_back({x, y, advance, glyph});
      x += advance;
    }
  };
  // Counts from the end: for "1 0 0 1 72 700 Tm", number(2) is 72 and number(1) is 700.
  auto number = [&](std::size_t fromEnd) {
    if (operands.size() < fromEnd) throw Unreadable("an operator lacks its operands");
    return std::strtod(operands[operands.size() - fromEnd].c_str(), nullptr);
  };
  // Moves relative to the start of the line, not to where the last glyph ended.
  auto nextLine = [&](double dx, double dy) {
    lineX += dx;
    lineY += dy;
    x = lineX;
    y = lineY;
  };

  std::size_t at = 0;
  while (at < content.size()) {
    char c = content[at];
    if (IsSpace(c)) {
      ++at;
      continue;
    }
    if (c == '%') {
      while (at < content.size() && content[at] != '\n' && content[at] != '\r') ++at;
      continue;
    }
    // An array, string or dictionary becomes one operand, which TJ later takes apart. A closing
    // bracket without its opening is stepped over alone.
    if (c == '(' || c == '<' || c == '[' || c == '/' || c == ']' || c == '>') {
      std::size_t end = c == '/' ? SkipValue(content, at) : (c == ']' || c == '>') ? at + 1 : SkipValue(content, at);
      operands.emplace_back(content.substr(at, end - at));
      at = end;
      continue;
    }
    std::size_t end = at + 1;
    while (end < content.size() && !IsDelimiter(content[end])) ++end;
    std::string token(content.substr(at, end - at));
    at = end;
    if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '+' || token[0] == '.') {
      operands.push_back(token);
      continue;
    }
    if (token == "BT") {
      lineX = lineY = x = y = 0;
    } else if (token == "Td" || token == "TD") {
      // TD also sets the leading to the negated height, so after "0 -12 TD" a T* goes down another
      // 12.
      if (token == "TD") leading = -number(1);
      nextLine(number(2), number(1));
    } else if (token == "Tm") {
      // The matrix sets an absolute position, so the old line start is cleared before its last two
      // numbers are added.
      lineX = lineY = 0;
      nextLine(number(2), number(1));
    } else if (token == "TL") {
      leading = number(1);
    } else if (token == "T*") {
      nextLine(0, -leading);
    } else if (token == "Tf") {
      size = number(1);
    } else if (token == "Tz") {
      scale = number(1);
    } else if (token == "Tj" || token == "'" || token == "\"") {
      // Both quote operators go to the next line before showing. Their string comes last, so the
      // two spacing numbers of the double quote are passed over.
      if (token != "Tj") nextLine(0, -leading);
      if (operands.empty()) throw Unreadable("Tj without a string");
      show(operands.back());
    } else if (token == "TJ") {
      std::string array = operands.empty() ? std::string() : operands.back();
      for (std::size_t i = 1; i + 1 < array.size();) {
        if (IsSpace(array[i])) {
          ++i;
        } else if (array[i] == '(' || array[i] == '<') {
          std::size_t stop = SkipValue(array, i);
          show(array.substr(i, stop - i));
          i = stop;
        } else {
          std::size_t stop = i;
          while (stop + 1 < array.size() && !IsDelimiter(array[stop])) ++stop;
          // Numbers between strings are thousandths of the font size and move against the writing
          // direction: -600 at size 10 and scale 100 moves x right by 6.
          x -= std::strtod(array.substr(i, stop - i).c_str(), nullptr) / 1000 * size * scale / 100;
          // Goes on by at least one character, so a stray delimiter cannot hold the loop in place.
          i = std::max(stop, i + 1);
        }
      }
    }
    operands.clear();
  }
}

bool HasName(std::string_view dictionary, std::string_view key, std::string_view name) {
  std::optional<std::string> value = Entry(dictionary, key);
  // The whole value is compared, slash included, so /Pages does not pass for /Page.
  return value && *value == name;
}

std::vector<std::string> PageLines(const std::string& pdf) {
  PdfFile file(pdf);

  int pages = 0;
  std::set<int> programs;
  std::optional<double> defaultWidth;
  // A set runs each stream once, in order of object number. That order does not matter, because
  // glyphs are placed by position.
  std::set<int> contents;  // the page's content streams and its forms
  for (const auto& [number, object] : file.Objects()) {
    const std::string& dictionary = object.dictionary;
    if (HasName(dictionary, "Type", "/Page")) {
      ++pages;
      for (int content : References(Entry(dictionary, "Contents"))) contents.insert(content);
    }
    if (HasName(dictionary, "Subtype", "/Form")) contents.insert(number);
    if (std::optional<int> program = Reference(Entry(dictionary, "FontFile2"))) programs.insert(*program);
    if (Entry(dictionary, "FontFile") || Entry(dictionary, "FontFile3"))
      throw Unreadable("a font that is not TrueType");
    if (HasName(dictionary, "Subtype", "/Type0") && !HasName(dictionary, "Encoding", "/Identity-H"))
      throw Unreadable("a composite font without the Identity-H encoding");
    if (HasName(dictionary, "Subtype", "/TrueType") || HasName(dictionary, "Subtype", "/Type1"))
      throw Unreadable("a simple font, whose one-byte codes this does not read");
    if (HasName(dictionary, "Subtype", "/CIDFontType2")) {
      std::optional<std::string> map = Entry(dictionary, "CIDToGIDMap");
      if (map && *map != "/Identity") throw Unreadable("a font whose codes are not its glyph numbers");
      if (Entry(dictionary, "W")) throw Unreadable("a font of glyphs of different widths");
      std::optional<std::string> width = Entry(dictionary, "DW");
      // The width is in thousandths of the font size; 1000 is what PDF prescribes when the entry
      // is absent.
      defaultWidth = width ? std::strtod(width->c_str(), nullptr) : 1000.0;
    }
  }
  if (pages != 1) throw Unreadable(std::to_string(pages) + " pages, not one");
  if (programs.size() != 1 || !defaultWidth)
    throw Unreadable(std::to_string(programs.size()) + " embedded TrueType font programs, not one");

  std::map<std::uint16_t, char32_t> characters = GlyphCharacters(file.StreamData(file.Object(*programs.begin())));
  double advancePerPoint = *defaultWidth / 1000;

  std::vector<DrawnGlyph> drawn;
  for (int content : contents) DrawText(file.StreamData(file.Object(content)), advancePerPoint, drawn);
  if (drawn.empty()) return {};

  // Lines from the top, by height; the smallest step between two heights is
  // one line.
  std::vector<double> heights;
  // Rounding to hundredths keeps small arithmetic differences within one line from counting as
  // separate heights.
  for (const DrawnGlyph& glyph : drawn) heights.push_back(std::round(glyph.y * 100) / 100);
  std::sort(heights.begin(), heights.end(), std::greater<>());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  double pitch = 0;
  for (std::size_t i = 1; i < heights.size(); ++i)
    if (pitch == 0 || heights[i - 1] - heights[i] < pitch) pitch = heights[i - 1] - heights[i];
  // The leftmost glyph of the page defines column 0, so the common margin vanishes while indents
  // remain.
  double left = drawn.front().x;
  for (const DrawnGlyph& glyph : drawn) left = std::min(left, glyph.x);

  std::vector<std::u32string> cells;
  for (const DrawnGlyph& glyph : drawn) {
    std::size_t line = pitch == 0 ? 0 : static_cast<std::size_t>(std::lround((heights.front() - glyph.y) / pitch));
    if (glyph.advance <= 0) throw Unreadable("a glyph of no width");
    // With the left edge at 72 and an advance of 6, a glyph at 90 falls in column 3.
    std::size_t column = static_cast<std::size_t>(std::lround((glyph.x - left) / glyph.advance));
    if (cells.size() <= line) cells.resize(line + 1);
    std::u32string& text = cells[line];
    if (text.size() <= column) text.resize(column + 1, U'\0');
    // A zero character marks a cell not yet drawn in, which is how overprinting is noticed; cells
    // still empty at the end become spaces.
    if (text[column] != U'\0') throw Unreadable("two glyphs drawn in one place");
    auto found = characters.find(glyph.glyph);
    // A glyph no character maps to shows as the replacement character instead of failing the read.
    text[column] = found != characters.end() ? found->second : U'\uFFFD';
  }
  std::vector<std::string> lines;
  for (const std::u32string& text : cells) {
    std::string line;
    for (char32_t character : text) AppendUtf8(line, character == U'\0' ? U' ' : character);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool ReadPdfText(const std::string& pdf, std::vector<std::string>& lines, std::string& problem) {
  try {
    // Assigned once everything has been read, so on failure the caller's lines keep their old
    // content.
    lines = PageLines(pdf);
    return true;
  } catch (const Unreadable& reason) {
    problem = std::string("unreadable PDF: ") + reason.what();
    return false;
  }
}

}  // namespace orbilex::testkit
