#include "exchange/html_format.h"

#include <map>

#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/html_references.h"
#include "exchange/input_text.h"
#include "exchange/mailto_link.h"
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
      case kBellCode: out += "&#7;"; break;
      default: out += c;
    }
  }
}

// A link's text, escaped: a reader shows a run of white space as one space
// and none at either end, so each space that would go is written &#32;.
void AppendTitle(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == ' ' && (i == 0 || i + 1 == utf8.size() || utf8[i - 1] == ' ')) {
      out += "&#32;";
    } else {
      AppendEscaped(out, utf8.substr(i, 1));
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
    const std::string address = FullAddress(category, entry);
    out_ += "        <DT><A HREF=\"";
    AppendEscaped(out_, category == Category::Email ? MailtoLink(address) : address);
    out_ += "\">";
    AppendTitle(out_, ExportedUtf8(entry.Description()));
    out_ += "</A>\n";
    if (HoldsTheBell(entry))
      Note(address + ": the bell (code 7) is no character of a bookmark file: written as &#7;");
  }
  void EndCategory(Category) override { out_ += "    </DL><p>\n"; }
  void End() override { out_ += "</DL>\n"; }
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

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
        std::string refusal;
        const std::u32string characters = Reference(false, refusal);
        if (inLink_) {
          TitleCharacters(characters);
          if (!refusal.empty()) AddReason(link_.refusal, "the description holds " + refusal);
        }
      } else {
        if (inLink_) TitleText(text_[at_]);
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

  // At "&": the characters of the reference, stepped past, or why it
  // stands for none; an "&" that begins no reference is a character of
  // its own.
  std::u32string Reference(bool inAttribute, std::string& refusal) {
    const CharacterReference reference = ReferenceAt(text_.substr(at_), inAttribute);
    if (reference.length == 0) {
      Step();
      return U"&";
    }
    for (std::size_t i = 0; i < reference.length; ++i) Step();
    refusal = reference.refusal;
    return reference.characters;
  }

  // A link's text as a reader shows it: each run of white space written
  // in it one space, and none at either end. White space written as a
  // character reference stays as it is.
  void TitleText(char32_t c) {
    if (IsSpace(c)) {
      spaceBefore_ = true;
    } else {
      TitleCharacters({&c, 1});
    }
  }
  void TitleCharacters(std::u32string_view characters) {
    if (characters.empty()) return;
    if (spaceBefore_ && !link_.description.empty()) link_.description += U' ';
    spaceBefore_ = false;
    link_.description += characters;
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
      if (inLink_) TitleText(U'<');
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
    std::map<std::u32string, AttributeValue> attributes;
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
    spaceBefore_ = false;
    link_ = ReadEntry{};
    link_.line = line;
    link_.link = true;
    const auto href = attributes.find(U"href");
    if (href == attributes.end()) {
      link_.refusal = "a link without HREF";
    } else {
      link_.address = href->second.text;
      link_.refusal = href->second.refusal;
    }
  }

  struct AttributeValue {
    std::u32string text;
    std::string refusal;  // of the references in it that stand for no character
  };

  // The attributes of a tag up to its ">", stepped past; false (having
  // failed) when the tag never ends.
  bool Attributes(std::map<std::u32string, AttributeValue>& attributes) {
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
      AttributeValue value;
      if (at_ < text_.size() && text_[at_] == U'=') {
        Step();
        SkipSpaces();
        if (at_ < text_.size() && (text_[at_] == U'"' || text_[at_] == U'\'')) {
          const char32_t quote = text_[at_];
          const long valueLine = line_, valueColumn = Column();
          Step();
          while (at_ < text_.size() && text_[at_] != quote) ValueCharacter(value);
          if (at_ >= text_.size()) {
            result_.error = FormatError{valueLine, valueColumn, "an attribute value that never ends"};
            return false;
          }
          Step();
        } else {
          while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != U'>') ValueCharacter(value);
        }
      }
      // The first of two attributes of one name counts, as in browsers.
      if (!name.empty()) attributes.emplace(std::move(name), std::move(value));
    }
    result_.error = FormatError{line, 0, "a tag that never ends"};
    return false;
  }

  // The character at hand of an attribute's value, or the reference that
  // begins there, added to the value and stepped past.
  void ValueCharacter(AttributeValue& value) {
    if (text_[at_] != U'&') {
      value.text += text_[at_];
      Step();
      return;
    }
    std::string refusal;
    value.text += Reference(true, refusal);
    if (!refusal.empty()) AddReason(value.refusal, "the address holds " + refusal);
  }

  std::u32string_view text_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  long line_ = 1;
  bool inLink_ = false;
  bool spaceBefore_ = false;  // white space in the link's text not yet written
  ReadEntry link_;
  ReadResult result_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeHtmlWriter(std::string& out) { return std::make_unique<HtmlWriter>(out); }

ReadResult ReadHtml(std::string_view bytes) {
  return ReadDecoded(bytes, [](std::u32string_view text) { return BookmarkReader(text).Read(); });
}

}  // namespace orbilex
