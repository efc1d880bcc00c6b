#include "console/key_decoder.h"

#include "console/key_codes.h"
#include "console/key_sequences.h"
#include "support/cp437_glyphs.h"
#include "support/utf8.h"

namespace orbilex {
namespace {

constexpr KeyStroke kEscKey{kEsc, 0};
// The marks a terminal in bracketed-paste mode puts around pasted text.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The codes that act as keys (Enter, Esc, Backspace, the search line's
// editing keys) rather than characters. Code page 437 shows a picture for
// each, but a typed picture (a note, an arrow) is never taken for the key:
// it is refused like a character the code page lacks.
bool IsControlCode(Byte code) { return code < 32 || code == 127; }

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, TerminalCharset charset)
    : sequences_(std::move(sequences)), charset_(std::move(charset)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_ += bytes;
  quiet_ = std::chrono::milliseconds{0};
  pasteQuiet_ = std::chrono::milliseconds{0};
  Decode(false);
}

void KeyDecoder::Elapse(std::chrono::milliseconds time) {
  if (inPaste_) pasteQuiet_ += time;
  if (!pending_.empty()) {
    quiet_ += time;
    if (quiet_ >= kEscapeWait) Decode(true);
  }
  // The end mark of a paste may never come (a terminal that lost it, a
  // program that sent the start mark alone): a second without bytes ends
  // the paste, so that what is typed next acts as keys again.
  if (inPaste_ && pasteQuiet_ >= kPasteQuiet) inPaste_ = false;
}

std::optional<KeyStroke> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<std::chrono::milliseconds> KeyDecoder::WaitLeft() const {
  if (pending_.empty()) return std::nullopt;
  return quiet_ >= kEscapeWait ? std::chrono::milliseconds{0} : kEscapeWait - quiet_;
}

void KeyDecoder::Reset() {
  // In a paste the bytes waiting are pasted text or the start of its end
  // mark: they stay, so that the mark still ends the paste.
  if (!inPaste_) pending_.clear();
  keys_.clear();
  quiet_ = std::chrono::milliseconds{0};
}

void KeyDecoder::Push(KeyStroke key) {
  if (!inPaste_) {
    keys_.push_back(key);
  } else if (!IsControlCode(key.character)) {
    // Text only: line ends, other control codes and extended keys
    // (character 0) are dropped.
    key.pasted = true;
    keys_.push_back(key);
  }
}

void KeyDecoder::Decode(bool timedOut) {
  while (!pending_.empty()) {
    unsigned char first = static_cast<unsigned char>(pending_[0]);
    std::size_t used;
    if (first == kEsc) {
      used = DecodeEscape(timedOut);
    } else if (first >= 0x80) {
      used = charset_.IsUtf8() ? DecodeUtf8(timedOut) : DecodeInCharset(timedOut);
    } else {
      DecodeByte(first);
      used = 1;
    }
    if (used == 0) return;
    pending_.erase(0, used);
  }
  quiet_ = std::chrono::milliseconds{0};
}

void KeyDecoder::DecodeByte(unsigned char byte) {
  switch (byte) {
    case kLineFeed:
    case kEnter:
      Push({kEnter, 0});
      break;
    case kBackspace:
    case kDel:
      Push({kBackspace, 0});
      break;
    case 0:
      // Ctrl-@ (Ctrl-2 on a PC); never the all-zero report of Ctrl-Break.
      Push({0, kBreakCode});
      break;
    default:
      Push({byte, 0});
  }
}

// A character that the bytes so far cut short waits for its rest until the
// wait is over, and is dropped then; bytes of no character are dropped.
std::size_t KeyDecoder::DecodeUtf8(bool timedOut) {
  const Utf8Sequence sequence = DecodeUtf8Sequence(pending_);
  if (sequence.kind == Utf8Sequence::Kind::CutShort && !timedOut) return 0;
  if (sequence.kind == Utf8Sequence::Kind::Character)
    if (std::optional<Byte> code = Cp437FromUnicode(sequence.character); code && !IsControlCode(*code))
      Push({*code, 0});
  return sequence.length;
}

// A character of the terminal's own set; one that code page 437 lacks, or
// shows as the picture of a control code (the pilcrow and the section sign
// are codes 20 and 21), is dropped, as is a byte that starts none.
std::size_t KeyDecoder::DecodeInCharset(bool timedOut) {
  TypedCharacter typed = charset_.DecodeTyped(pending_, timedOut);
  if (typed.code && !IsControlCode(*typed.code)) Push({*typed.code, 0});
  return typed.length;
}

std::size_t KeyDecoder::DecodeEscape(bool timedOut) {
  std::string_view bytes = pending_;
  // The marks of a paste. While one is incomplete it waits as the start of
  // any sequence of its form does, below.
  for (std::string_view mark : {kPasteStart, kPasteEnd}) {
    if (StartsWith(bytes, mark)) {
      inPaste_ = mark == kPasteStart;
      return mark.size();
    }
  }
  // A known sequence, the longest that matches; or wait while the bytes
  // may still become a longer one.
  std::size_t matched = 0;
  KeyStroke matchedKey;
  bool mayGrow = false;
  for (const KeySequence& sequence : sequences_) {
    if (sequence.bytes.size() > matched && StartsWith(bytes, sequence.bytes)) {
      matched = sequence.bytes.size();
      matchedKey = sequence.key;
    } else if (sequence.bytes.size() > bytes.size() && StartsWith(sequence.bytes, bytes)) {
      mayGrow = true;
    }
  }
  if (mayGrow && !timedOut) return 0;
  if (matched > 0) {
    Push(matchedKey);
    return matched;
  }
  if (bytes.size() == 1) {
    if (!timedOut) return 0;
    Push(kEscKey);
    return 1;
  }
  unsigned char second = static_cast<unsigned char>(bytes[1]);
  if (!mayGrow && (second == '[' || second == 'O')) {
    // A sequence of a key that no PC key stands for (a modified cursor key,
    // a keypad key): swallowed whole once it is complete.
    if (second == 'O') {
      if (bytes.size() >= 3) return 3;
      if (!timedOut) return 0;
    } else {
      std::size_t i = 2;
      while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
      if (i < bytes.size() && bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
      if (i == bytes.size() && !timedOut) return 0;
    }
  }
  if (Byte scan = LetterScanCode(second); scan != 0 && (bytes.size() == 2 || !mayGrow)) {
    Push({0, scan});  // Alt and the letter
    return 2;
  }
  // Esc on its own, and whatever follows it taken as keys of their own.
  Push(kEscKey);
  return 1;
}

}  // namespace orbilex
