#pragma once
// The test back end: keys come from a script, and the cells, the cursor, its
// visibility and the bells are read back instead of shown.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "console/screen_backend.h"

namespace orbilex {

// Thrown when the program waits for a key the script does not have.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the key script has no more keys") {}
};

class HeadlessBackend : public ScreenBackend {
 public:
  // A key producing a character code.
  HeadlessBackend& Key(Byte character);
  // Each character of the text as one key.
  HeadlessBackend& Keys(std::string_view text);
  // Text pasted into the terminal: each character as a key marked pasted,
  // as the terminal back end delivers a paste.
  HeadlessBackend& Pasted(std::string_view text);
  // An extended key: character 0 and the scan code.
  HeadlessBackend& Extended(Byte scan);
  // Ctrl-Break pressed while the program waits for this key.
  HeadlessBackend& Break();
  // Runs the action when the program waits for this key, then goes on with
  // the rest of the script.
  HeadlessBackend& Then(std::function<void()> action);
  // The terminal goes away now: TerminalGone is true from here on, and each
  // key wait ends as the terminal's does on a hang-up (a stop with 129).
  void CloseTerminal() { closed_ = true; }

  // The display as the text screen last told it, after every change.
  const DisplayState& Shown() const { return shown_; }
  // The display as it was last presented: what a terminal would show.
  const DisplayState& Presented() const { return presented_; }
  int BellCount() const { return bells_; }
  int UpdateCount() const { return updates_; }
  int PresentCount() const { return presents_; }
  int KeysWaitedFor() const { return waits_; }
  bool ScriptDone() const { return script_.empty(); }

  void Update(const DisplayState& state) override;
  void Present(const DisplayState& state, const ScreenChanges& changes) override;
  KeyStroke WaitKey() override;
  void DiscardKeys() override;
  void Bell() override;
  bool TerminalGone() override { return closed_; }

 private:
  struct ScriptedKey {
    enum class Kind { Stroke, Break, Action } kind;
    KeyStroke stroke;
    std::function<void()> action;
  };
  std::deque<ScriptedKey> script_;
  DisplayState shown_;
  DisplayState presented_;
  int bells_ = 0;
  int updates_ = 0;
  int presents_ = 0;
  int waits_ = 0;
  bool closed_ = false;
};

}  // namespace orbilex
