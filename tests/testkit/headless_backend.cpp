/*
 * Plays a scripted sequence of keys to the program and records what it displays. The chained
 * builders append steps to one queue, which WaitKey consumes from the front: a stroke is returned,
 * a break is requested and answered with an empty stroke, and an action runs before the same wait
 * goes on to the next step. Update and Present keep copies of the latest state and count their
 * calls.
 */
#include "testkit/headless_backend.h"

#include "console/break_request.h"

namespace orbilex {

HeadlessBackend& HeadlessBackend::Key(Byte character) {
  script_.push_back({ScriptedKey::Kind::Stroke, KeyStroke{character, 0}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::Keys(std::string_view text) {
  for (char c : text) Key(static_cast<Byte>(c));
  return *this;
}

HeadlessBackend& HeadlessBackend::Pasted(std::string_view text) {
  for (char c : text) script_.push_back({ScriptedKey::Kind::Stroke, KeyStroke{static_cast<Byte>(c), 0, true}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::Extended(Byte scan) {
  script_.push_back({ScriptedKey::Kind::Stroke, KeyStroke{0, scan}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::Break() {
  script_.push_back({ScriptedKey::Kind::Break, KeyStroke{}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::Then(std::function<void()> action) {
  script_.push_back({ScriptedKey::Kind::Action, KeyStroke{}, std::move(action)});
  return *this;
}

void HeadlessBackend::Update(const DisplayState& state) {
  shown_ = state;
  ++updates_;
}

void HeadlessBackend::Present(const DisplayState& state, const ScreenChanges&) {
  presented_ = state;
  ++presents_;
}

KeyStroke HeadlessBackend::WaitKey() {
  ++waits_;
  for (;;) {
    // Checked on every round, so an action that closes the terminal ends this same wait, even with
    // keys left.
    if (closed_) {
      RequestStop(kHungUpExitCode);
      return KeyStroke{0, 0};
    }
    if (script_.empty()) throw KeyScriptExhausted();
    // Taken off the queue before it is acted on, so an action may itself append steps.
    ScriptedKey next = std::move(script_.front());
    script_.pop_front();
    switch (next.kind) {
      case ScriptedKey::Kind::Stroke:
        return next.stroke;
      case ScriptedKey::Kind::Break:
        RequestBreak();
        return KeyStroke{0, 0};
      case ScriptedKey::Kind::Action:
        next.action();
        break;
    }
  }
}

void HeadlessBackend::DiscardKeys() {
  // Keys typed ahead are dropped; actions a test scheduled stay.
  std::deque<ScriptedKey> kept;
  for (auto& key : script_)
    if (key.kind == ScriptedKey::Kind::Action) kept.push_back(std::move(key));
  script_ = std::move(kept);
}

void HeadlessBackend::Bell() { ++bells_; }

}  // namespace orbilex
