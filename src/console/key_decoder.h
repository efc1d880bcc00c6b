#pragma once
// Turns the bytes a terminal sends into the keys of a PC keyboard: control
// and text bytes into character codes (UTF-8, or the terminal's own
// character set, into code-page-437 codes, the pictures of the control
// codes refused: a typed note is no Enter),
// escape sequences into extended keys (character 0 and a scan code), ESC and
// a letter into an Alt key, and an ESC that nothing follows within 50 ms
// into the Esc key. Text between the marks of a bracketed paste (ESC [200~
// and ESC [201~) is text, never keys: only its printable characters come
// out, each marked as pasted; its line ends, other control codes and keys
// are dropped; a paste whose end mark never comes ends after a second of
// quiet, so that keys act again. It knows nothing of clocks: the caller
// tells it how much time has passed.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"

namespace orbilex {

class KeyDecoder {
 public:
  static constexpr std::chrono::milliseconds kEscapeWait{50};
  static constexpr std::chrono::milliseconds kPasteQuiet{1000};

  explicit KeyDecoder(std::vector<KeySequence> sequences, TerminalCharset charset = TerminalCharset());

  // Bytes just read from the terminal.
  void Feed(std::string_view bytes);
  // Time passed since the last call of Feed or Elapse.
  void Elapse(std::chrono::milliseconds time);
  // The next decoded key, if there is one.
  std::optional<KeyStroke> Take();
  // How much longer the start of a sequence may wait for its rest; nothing
  // when no bytes wait.
  std::optional<std::chrono::milliseconds> WaitLeft() const;
  // Forgets every key not yet taken and the bytes of any not yet complete.
  // A paste under way stays under way: what is left of it, its end mark
  // too, may still be on its way. The quiet that ends it goes on counting.
  void Reset();

 private:
  // Adds a decoded key, or in a paste only a printable character, marked.
  void Push(KeyStroke key);
  void Decode(bool timedOut);
  // The number of bytes of the escape sequence at the front that were
  // decoded, 0 when it must wait for more.
  std::size_t DecodeEscape(bool timedOut);
  std::size_t DecodeUtf8(bool timedOut);
  std::size_t DecodeInCharset(bool timedOut);
  void DecodeByte(unsigned char byte);

  std::vector<KeySequence> sequences_;
  TerminalCharset charset_;
  std::string pending_;
  std::deque<KeyStroke> keys_;
  std::chrono::milliseconds quiet_{0};
  bool inPaste_ = false;
  std::chrono::milliseconds pasteQuiet_{0};  // since the last bytes of the paste under way
};

}  // namespace orbilex
