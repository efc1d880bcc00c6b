#include "console/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>

#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

// The longest character of the C library's multi-byte sets (GB18030, EUC-TW).
constexpr std::size_t kLongestCharacter = 4;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool IsUtf8Name(std::string_view codeset) { return SameName(codeset, "UTF-8") || SameName(codeset, "UTF8"); }

// A conversion of the C library, closed when it goes.
class Conversion {
 public:
  Conversion(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Conversion() {
    if (ok()) iconv_close(handle_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input from a fresh start; false, with errno set,
  // when it cannot. The output's length is put in produced.
  bool Run(std::string_view input, char* output, std::size_t room, std::size_t& produced) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output;
    std::size_t outLeft = room;
    std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
    produced = room - outLeft;
    if (result == static_cast<std::size_t>(-1)) return false;
    // The end of the input: a set with shift states goes back to its first.
    if (iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
    produced = room - outLeft;
    return true;
  }

 private:
  iconv_t handle_;
};

std::string Utf32(char32_t character) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((character >> (8 * i)) & 0xFF);
  return bytes;
}

char32_t FromUtf32(const char* bytes) {
  char32_t character = 0;
  for (int i = 3; i >= 0; --i) character = (character << 8) | static_cast<unsigned char>(bytes[i]);
  return character;
}

// The one typed character that the conversion to UTF-32 made of the bytes,
// as a code-page-437 code.
std::optional<Byte> CodeOf(const char* converted, std::size_t length) {
  if (length != 4) return std::nullopt;
  return Cp437FromUnicode(FromUtf32(converted));
}

bool MayShow(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

}  // namespace

TerminalCharset TerminalCharset::Named(std::string_view codeset) {
  TerminalCharset charset;
  if (IsUtf8Name(codeset)) return charset;
  charset.codeset_ = codeset;
  charset.glyphBytes_.fill(-1);
  charset.typedCodes_.fill(-1);
  Conversion in("UTF-32LE", charset.codeset_);
  Conversion out(charset.codeset_, "UTF-32LE");
  if (!in.ok() || !out.ok()) {
    // A set the C library does not know: ASCII, which every set shares.
    for (int code = 32; code < 127; ++code) charset.glyphBytes_[code] = static_cast<short>(code);
    return charset;
  }
  char converted[16];
  std::size_t length = 0;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string typed(1, static_cast<char>(byte));
    if (in.Run(typed, converted, sizeof converted, length)) {
      if (std::optional<Byte> code = CodeOf(converted, length)) charset.typedCodes_[byte] = *code;
    } else if (errno == EINVAL) {
      charset.multiByte_ = true;  // the byte starts a character of several
    }
  }
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = Cp437Glyph(static_cast<Byte>(code));
    if (!out.Run(Utf32(glyph), converted, sizeof converted, length) || length != 1) continue;
    auto byte = static_cast<unsigned char>(converted[0]);
    // In a set of several bytes a character, a high byte alone is the
    // start of one.
    if (MayShow(byte) && !(charset.multiByte_ && byte >= 0x80)) charset.glyphBytes_[code] = byte;
  }
  return charset;
}

std::optional<unsigned char> TerminalCharset::GlyphByte(Byte code) const {
  if (IsUtf8() || glyphBytes_[code] < 0) return std::nullopt;
  return static_cast<unsigned char>(glyphBytes_[code]);
}

TypedCharacter TerminalCharset::DecodeTyped(std::string_view bytes, bool timedOut) const {
  if (bytes.empty()) return {};
  if (!multiByte_) {
    short code = IsUtf8() ? -1 : typedCodes_[static_cast<unsigned char>(bytes[0])];
    return {1, code >= 0 ? std::optional<Byte>(static_cast<Byte>(code)) : std::nullopt};
  }
  Conversion in("UTF-32LE", codeset_);
  if (!in.ok()) return {1, std::nullopt};
  char converted[16];
  std::size_t length = 0;
  for (std::size_t n = 1; n <= kLongestCharacter; ++n) {
    if (n > bytes.size()) return timedOut ? TypedCharacter{bytes.size(), std::nullopt} : TypedCharacter{};
    if (in.Run(bytes.substr(0, n), converted, sizeof converted, length)) return {n, CodeOf(converted, length)};
    if (errno != EINVAL) break;  // not a character: its first byte is dropped
  }
  return {1, std::nullopt};
}

TerminalCharset CharsetForLocale(std::string_view localeName, std::string_view codeset) {
  if (localeName == "C" || localeName == "POSIX") return TerminalCharset();
  return TerminalCharset::Named(codeset);
}

TerminalCharset LocaleCharset() {
  const char* name = "C";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return TerminalCharset();
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return CharsetForLocale(name, codeset);
}

}  // namespace orbilex
