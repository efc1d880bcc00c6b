#include "exchange/html_format.h"

#include <algorithm>
#include <map>

#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

constexpr std::string_view kDocumentType = "<!DOCTYPE NETSCAPE-Bookmark-file-1>";

void AppendEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

class HtmlWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Begin() override {
    out_ += kDocumentType;
    out_ +=
        "\n<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n";
  }
  void BeginCategory(Category category) override {
    out_ += "    <DT><H3>";
    AppendEscaped(out_, CategoryTitle(category));
    out_ += "</H3>\n    <DL><p>\n";
  }
  void Entry(Category category, RecordView entry) override {
    out_ += "        <DT><A HREF=\"";
    if (category == Category::Email) out_ += "mailto:";
    AppendEscaped(out_, FullAddress(category, entry));
    out_ += "\">";
    AppendEscaped(out_, Utf8OfStored(entry.Description()));
    out_ += "</A>\n";
  }
  void EndCategory(Category) override { out_ += "    </DL><p>\n"; }
  void End() override { out_ += "</DL>\n"; }
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// The named character references of the markup's own characters and of
// Latin-1, which hand-made bookmark files use; names are case-sensitive.
std::map<std::u32string, char32_t> NamedEntities() {
  static constexpr std::string_view kLatin1 =
      "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 sup3 "
      "acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc Atilde "
      "Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc "
      "Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml "
      "aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc "
      "otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";
  std::map<std::u32string, char32_t> named = {{U"amp", U'&'},  {U"AMP", U'&'},   {U"lt", U'<'},
                                              {U"LT", U'<'},   {U"gt", U'>'},    {U"GT", U'>'},
                                              {U"quot", U'"'}, {U"QUOT", U'"'}, {U"apos", U'\''}};
  char32_t character = 0xA0;
  for (std::size_t from = 0; from < kLatin1.size(); ++character) {
    const std::size_t end = std::min(kLatin1.find(' ', from), kLatin1.size());
    const std::string_view name = kLatin1.substr(from, end - from);
    named.emplace(std::u32string(name.begin(), name.end()), character);
    from = end + 1;
  }
  return named;
}

// Reads a bookmark file: the links in it, in order, each with the line of
// its tag.
class BookmarkReader {
 public:
  explicit BookmarkReader(std::u32string_view text) : text_(text) {}

  ReadResult Read() {
    SkipSpaces();
    if (!TakeIgnoringCase(U"<!DOCTYPE") || !SkipSpaces() || !TakeIgnoringCase(U"NETSCAPE-Bookmark-file-1")) {
      Fail("no <!DOCTYPE NETSCAPE-Bookmark-file-1> at the start");
      return std::move(result_);
    }
    SkipSpaces();
    if (!TakeIgnoringCase(U">")) {
      Fail("no > after the document type");
      return std::move(result_);
    }
    while (!result_.error && at_ < text_.size()) {
      if (text_[at_] == U'<') {
        Markup();
      } else if (text_[at_] == U'&') {
        const char32_t c = Entity();
        if (inLink_) link_.description += c;
      } else {
        if (inLink_) link_.description += text_[at_];
        Step();
      }
    }
    if (!result_.error && inLink_) result_.error = FormatError{link_.line, 0, "a link with no </A>"};
    return std::move(result_);
  }

 private:
  void Fail(std::string message) {
    if (!result_.error) result_.error = FormatError{line_, Column(), std::move(message)};
  }
  long Column() const { return static_cast<long>(at_ - lineStart_) + 1; }
  void Step() {
    if (text_[at_] == U'\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }
  bool SkipSpaces() {
    const std::size_t from = at_;
    while (at_ < text_.size() && IsSpace(text_[at_])) Step();
    return at_ > from;
  }
  bool LooksAt(std::u32string_view word) const { return StartsWithIgnoringAsciiCase(text_.substr(at_), word); }
  bool TakeIgnoringCase(std::u32string_view word) {
    if (!LooksAt(word)) return false;
    for (std::size_t i = 0; i < word.size(); ++i) Step();
    return true;
  }
  // Steps past the end text; false (having failed) when it never comes.
  bool SkipPast(std::u32string_view end, const char* what) {
    const long line = line_, column = Column();
    while (at_ < text_.size()) {
      if (TakeIgnoringCase(end)) return true;
      Step();
    }
    result_.error = FormatError{line, column, std::string(what) + " that never ends"};
    return false;
  }

  // At "&": the character of the entity, stepped past; a "&" that begins
  // no entity this reader knows is a character of its own.
  char32_t Entity() {
    static const std::map<std::u32string, char32_t> kNamed = NamedEntities();
    std::size_t end = at_ + 1;
    while (end < text_.size() && end - at_ <= 32 && text_[end] != U';' &&
           (IsLetter(text_[end]) || (text_[end] >= U'0' && text_[end] <= U'9') || text_[end] == U'#'))
      ++end;
    if (end >= text_.size() || text_[end] != U';' || end == at_ + 1) {
      Step();
      return U'&';
    }
    const std::u32string name(text_.substr(at_ + 1, end - at_ - 1));
    char32_t meant = 0;
    if (name[0] == U'#') {
      const bool hex = name.size() > 1 && (name[1] == U'x' || name[1] == U'X');
      const std::size_t digitsFrom = hex ? 2 : 1;
      if (name.size() <= digitsFrom) {
        Step();
        return U'&';
      }
      unsigned long value = 0;
      for (std::size_t i = digitsFrom; i < name.size(); ++i) {
        const char32_t c = AsciiLower(name[i]);
        int digit = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0')
                    : hex && c >= U'a' && c <= U'f' ? static_cast<int>(c - U'a' + 10)
                                                   : -1;
        if (digit < 0) {
          Step();
          return U'&';
        }
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (value > 0x10FFFF) value = 0x110000;
      }
      // A reference to no character stands for the replacement character,
      // which no category can hold.
      meant = (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) ? U'\uFFFD'
                                                                                       : static_cast<char32_t>(value);
    } else {
      const auto found = kNamed.find(name);
      if (found == kNamed.end()) {
        Step();
        return U'&';
      }
      meant = found->second;
    }
    while (at_ <= end) Step();
    return meant;
  }

  void Markup() {
    if (LooksAt(U"<!--")) {
      SkipPast(U"-->", "a comment");
      return;
    }
    if (LooksAt(U"<!") || LooksAt(U"<?")) {
      SkipPast(U">", "a declaration");
      return;
    }
    const bool closing = LooksAt(U"</");
    if (text_.size() - at_ < (closing ? 3u : 2u) || !IsLetter(text_[at_ + (closing ? 2 : 1)])) {
      // A "<" that begins no tag is text.
      if (inLink_) link_.description += U'<';
      Step();
      return;
    }
    const long line = line_;
    Step();
    if (closing) Step();
    std::u32string name;
    while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != U'>' && text_[at_] != U'/') {
      name += AsciiLower(text_[at_]);
      Step();
    }
    std::map<std::u32string, std::u32string> attributes;
    if (!Attributes(attributes)) return;
    if (name != U"a") return;
    if (closing) {
      if (inLink_) {
        result_.entries.push_back(std::move(link_));
        inLink_ = false;
      }
      return;
    }
    if (inLink_) {
      result_.error = FormatError{line, 0, "a link inside a link"};
      return;
    }
    inLink_ = true;
    link_ = ReadEntry{};
    link_.line = line;
    link_.link = true;
    const auto href = attributes.find(U"href");
    if (href == attributes.end()) {
      link_.refusal = "a link without HREF";
    } else {
      link_.address = href->second;
    }
  }

  // The attributes of a tag up to its ">", stepped past; false (having
  // failed) when the tag never ends.
  bool Attributes(std::map<std::u32string, std::u32string>& attributes) {
    const long line = line_;
    for (;;) {
      SkipSpaces();
      if (at_ >= text_.size()) break;
      if (text_[at_] == U'>') {
        Step();
        return true;
      }
      if (text_[at_] == U'/') {
        Step();
        continue;
      }
      std::u32string name;
      while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != U'>' && text_[at_] != U'=' &&
             text_[at_] != U'/') {
        name += AsciiLower(text_[at_]);
        Step();
      }
      SkipSpaces();
      std::u32string value;
      if (at_ < text_.size() && text_[at_] == U'=') {
        Step();
        SkipSpaces();
        if (at_ < text_.size() && (text_[at_] == U'"' || text_[at_] == U'\'')) {
          const char32_t quote = text_[at_];
          const long valueLine = line_, valueColumn = Column();
          Step();
          while (at_ < text_.size() && text_[at_] != quote) {
            if (text_[at_] == U'&') {
              value += Entity();
            } else {
              value += text_[at_];
              Step();
            }
          }
          if (at_ >= text_.size()) {
            result_.error = FormatError{valueLine, valueColumn, "an attribute value that never ends"};
            return false;
          }
          Step();
        } else {
          while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != U'>') {
            if (text_[at_] == U'&') {
              value += Entity();
            } else {
              value += text_[at_];
              Step();
            }
          }
        }
      }
      // The first of two attributes of one name counts, as in browsers.
      if (!name.empty()) attributes.emplace(std::move(name), std::move(value));
    }
    result_.error = FormatError{line, 0, "a tag that never ends"};
    return false;
  }

  std::u32string_view text_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  long line_ = 1;
  bool inLink_ = false;
  ReadEntry link_;
  ReadResult result_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeHtmlWriter(std::string& out) { return std::make_unique<HtmlWriter>(out); }

ReadResult ReadHtml(std::string_view bytes) {
  return ReadDecoded(bytes, [](std::u32string_view text) { return BookmarkReader(text).Read(); });
}

}  // namespace orbilex
