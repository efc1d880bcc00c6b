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

// The reasons of a link's references that stand for no character, as many
// as a message can show: a link of a million of them is refused for the
// first.
void AddHeldReason(std::string& reasons, const std::string& reason) {
  if (reasons.size() < kHeldCharacters) AddReason(reasons, reason);
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Reads a bookmark file: the links in it, in order, each with the line of
// its tag, handed over as each ends.
class BookmarkReader {
 public:
  BookmarkReader(InputText& text, const EntryTaker& take) : text_(text), take_(take) {}

  std::optional<FormatError> Read() {
    SkipSpaces();
    if (!TakeIgnoringCase(U"<!DOCTYPE") || !SkipSpaces() || !TakeIgnoringCase(U"NETSCAPE-Bookmark-file-1")) {
      Fail("no <!DOCTYPE NETSCAPE-Bookmark-file-1> at the start");
      return error_;
    }
    SkipSpaces();
    if (!TakeIgnoringCase(U">")) {
      Fail("no > after the document type");
      return error_;
    }
    while (!error_ && !text_.AtEnd()) {
      const char32_t c = text_.Peek();
      if (c == U'<') {
        Markup();
      } else if (c == U'&') {
        std::string refusal;
        const std::u32string characters = Reference(false, refusal);
        if (inLink_) {
          TitleCharacters(characters);
          if (!refusal.empty()) AddHeldReason(link_.refusal, "the description holds " + refusal);
        }
      } else if (!inLink_) {
        // Text outside a link goes by unread, a run at a time.
        const std::u32string_view window = text_.Window();
        std::size_t run = 0;
        while (run < window.size() && window[run] != U'<' && window[run] != U'&') ++run;
        StepOver(window.substr(0, run));
      } else {
        TitleText(c);
        Step();
      }
    }
    if (!error_ && inLink_) error_ = FormatError{link_.line, 0, "a link with no </A>"};
    return error_;
  }

 private:
  void Fail(std::string message) {
    if (!error_) error_ = FormatError{place_.line, place_.column, std::move(message)};
  }
  void Step() {
    place_.Past(text_.Peek());
    text_.Skip();
  }
  // Steps over the characters at hand.
  void StepOver(std::u32string_view run) {
    place_.Past(run);
    text_.Skip(run.size());
  }
  bool SkipSpaces() {
    bool any = false;
    while (!text_.AtEnd() && IsSpace(text_.Peek())) {
      Step();
      any = true;
    }
    return any;
  }
  bool LooksAt(std::u32string_view word) { return StartsWithIgnoringAsciiCase(text_.Ahead(word.size()), word); }
  bool TakeIgnoringCase(std::u32string_view word) {
    if (!LooksAt(word)) return false;
    for (std::size_t i = 0; i < word.size(); ++i) Step();
    return true;
  }
  // Steps past the end text; false (having failed) when it never comes.
  bool SkipPast(std::u32string_view end, const char* what) {
    const TextPlace start = place_;
    while (!text_.AtEnd()) {
      if (TakeIgnoringCase(end)) return true;
      Step();
    }
    error_ = FormatError{start.line, start.column, std::string(what) + " that never ends"};
    return false;
  }

  // At "&": the characters of the reference, stepped past, or why it
  // stands for none; an "&" that begins no reference is a character of
  // its own.
  std::u32string Reference(bool inAttribute, std::string& refusal) {
    const std::u32string_view ahead = text_.Ahead(InputText::kLookahead);
    // A numeric one may go on past what the reader looks ahead.
    if (ahead.size() > 2 && ahead[1] == U'#') return Numeric(ahead, refusal);
    const CharacterReference reference = ReferenceAt(ahead, inAttribute);
    if (reference.length == 0) {
      Step();
      return U"&";
    }
    for (std::size_t i = 0; i < reference.length; ++i) Step();
    refusal = reference.refusal;
    return reference.characters;
  }

  // At "&#": the numeric reference, its digits taken as they come, or the
  // "&" as a character of its own when no digit follows.
  std::u32string Numeric(std::u32string_view ahead, std::string& refusal) {
    NumericReferenceScanner scanner;
    const std::size_t prefix = scanner.Start(ahead);
    if (prefix == 0) {
      Step();
      return U"&";
    }
    HeldText written;
    written.Add(ahead.substr(0, prefix));
    for (std::size_t i = 0; i < prefix; ++i) Step();
    while (!text_.AtEnd() && scanner.Take(text_.Peek())) {
      written.Add(text_.Peek());
      Step();
    }
    if (!text_.AtEnd() && text_.Peek() == U';') {
      written.Add(U';');
      Step();
    }
    const CharacterReference reference = scanner.Reference(written.text());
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
    if (spaceBefore_ && !description_.empty()) description_.Add(U' ');
    spaceBefore_ = false;
    description_.Add(characters);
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
    const std::u32string_view start = text_.Ahead(closing ? 3 : 2);
    if (start.size() < (closing ? 3u : 2u) || !IsLetter(start.back())) {
      // A "<" that begins no tag is text.
      if (inLink_) TitleText(U'<');
      Step();
      return;
    }
    const long line = place_.line;
    Step();
    if (closing) Step();
    // Only the name "a" counts: a longer one is told by its first letters.
    std::u32string name;
    for (char32_t c = text_.Peek(); !text_.AtEnd() && !IsSpace(c) && c != U'>' && c != U'/'; c = text_.Peek()) {
      if (name.size() < 2) name += AsciiLower(c);
      Step();
    }
    href_.Clear();
    hrefRefusal_.clear();
    hasHref_ = false;
    if (!Attributes()) return;
    if (name != U"a") return;
    if (closing) {
      if (inLink_) {
        description_.CopyTo(link_.description, link_.descriptionLength);
        take_(std::move(link_));
        inLink_ = false;
      }
      return;
    }
    if (inLink_) {
      error_ = FormatError{line, 0, "a link inside a link"};
      return;
    }
    inLink_ = true;
    spaceBefore_ = false;
    link_ = ReadEntry{};
    description_.Clear();
    link_.line = line;
    link_.link = true;
    if (!hasHref_) {
      link_.refusal = "a link without HREF";
    } else {
      href_.CopyTo(link_.address, link_.addressLength);
      link_.refusal = hrefRefusal_;
    }
  }

  // The attributes of a tag up to its ">", stepped past, the first HREF
  // kept (the first of two attributes of one name counts, as in
  // browsers); false (having failed) when the tag never ends.
  bool Attributes() {
    const long line = place_.line;
    for (;;) {
      SkipSpaces();
      if (text_.AtEnd()) break;
      if (text_.Peek() == U'>') {
        Step();
        return true;
      }
      if (text_.Peek() == U'/') {
        Step();
        continue;
      }
      std::u32string name;
      for (char32_t c = text_.Peek(); !text_.AtEnd() && !IsSpace(c) && c != U'>' && c != U'=' && c != U'/';
           c = text_.Peek()) {
        if (name.size() < 5) name += AsciiLower(c);
        Step();
      }
      const bool href = name == U"href" && !hasHref_;
      if (href) hasHref_ = true;
      SkipSpaces();
      if (!text_.AtEnd() && text_.Peek() == U'=') {
        Step();
        SkipSpaces();
        const char32_t quote = text_.Peek();
        if (!text_.AtEnd() && (quote == U'"' || quote == U'\'')) {
          const TextPlace value = place_;
          Step();
          while (!text_.AtEnd() && text_.Peek() != quote) ValueCharacter(href);
          if (text_.AtEnd()) {
            error_ = FormatError{value.line, value.column, "an attribute value that never ends"};
            return false;
          }
          Step();
        } else {
          while (!text_.AtEnd() && !IsSpace(text_.Peek()) && text_.Peek() != U'>') ValueCharacter(href);
        }
      }
    }
    error_ = FormatError{line, 0, "a tag that never ends"};
    return false;
  }

  // The character at hand of an attribute's value, or the reference that
  // begins there, stepped past; added to the HREF when it is the value.
  void ValueCharacter(bool href) {
    if (text_.Peek() != U'&') {
      if (href) href_.Add(text_.Peek());
      Step();
      return;
    }
    std::string refusal;
    const std::u32string characters = Reference(true, refusal);
    if (!href) return;
    href_.Add(characters);
    if (!refusal.empty()) AddHeldReason(hrefRefusal_, "the address holds " + refusal);
  }

  InputText& text_;
  const EntryTaker& take_;
  TextPlace place_;  // of the character at hand
  bool inLink_ = false;
  bool spaceBefore_ = false;  // white space in the link's text not yet written
  ReadEntry link_;
  HeldText description_;  // of the link
  HeldText href_;         // of the tag at hand
  std::string hrefRefusal_;
  bool hasHref_ = false;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeHtmlWriter(std::string& out) { return std::make_unique<HtmlWriter>(out); }

std::optional<FormatError> ReadHtml(InputText& text, const EntryTaker& take) {
  return BookmarkReader(text, take).Read();
}

}  // namespace orbilex
