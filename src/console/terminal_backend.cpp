#include "console/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "console/key_decoder.h"
#include "console/key_sequences.h"
#include "console/screen_renderer.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"
#include "console/terminal_modes.h"
#include "console/terminal_signals.h"
#include "console/break_request.h"

namespace orbilex {
namespace {

using Clock = std::chrono::steady_clock;

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&out, 1, 100);
    } else {
      return;  // the terminal is gone (hang-up); nothing more can be shown
    }
  }
}

// The terminal on standard input and output. While the terminal is smaller
// than the screen, a notice asking for a larger one stands in for the
// screen, and keys typed meanwhile are thrown away, so that nothing happens
// on a screen the user cannot see; the screen is drawn again as soon as the
// terminal is large enough.
class Terminal final : public TerminalBackend {
 public:
  Terminal(TerminalCapabilities capabilities, const TerminalCharset& charset, const termios& own)
      : capabilities_(std::move(capabilities)),
        own_(own),
        renderer_(capabilities_, charset),
        decoder_(KeySequencesFor(capabilities_), charset) {
    InstallTerminalSignals();
    EnterProgramModes();
    FitToSize(false);  // the first Update draws
  }
  ~Terminal() override { Restore(); }

  // The terminal is drawn only when the display is presented.
  void Update(const DisplayState& state) override { latest_ = &state; }

  void Present(const DisplayState& state, const ScreenChanges& changes) override {
    latest_ = &state;
    if (restored_) return;
    ServeRequests();
    if (tooSmall_) return;  // drawn whole once the terminal is large enough
    out_.clear();
    renderer_.Render(state, changes, out_);
    WriteAll(out_);
  }

  KeyStroke WaitKey() override {
    for (;;) {
      if (gone_) {
        RequestStop(kHungUpExitCode);
        return {};
      }
      ServeRequests();
      if (BreakPending()) return {};
      PassTime();
      if (std::optional<KeyStroke> key = decoder_.Take()) return *key;

      // The flags are tested with the signals blocked, and the wait lets
      // them in again, so that none can slip in between.
      sigset_t outside;
      sigprocmask(SIG_BLOCK, &TerminalSignals(), &outside);
      if (TerminalRequestWaiting() || BreakPending()) {
        sigprocmask(SIG_SETMASK, &outside, nullptr);
        continue;
      }
      timespec limit{};
      timespec* timeout = nullptr;
      if (std::optional<std::chrono::milliseconds> left = decoder_.WaitLeft()) {
        limit.tv_sec = left->count() / 1000;
        limit.tv_nsec = (left->count() % 1000) * 1000000L;
        timeout = &limit;
      }
      pollfd in{STDIN_FILENO, POLLIN, 0};
      int ready = ::ppoll(&in, 1, timeout, &outside);
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      if (ready > 0 && !ReadInput()) gone_ = true;
    }
  }

  bool TerminalGone() override {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (!gone_ && ::poll(&in, 1, 0) > 0) {
      // A hang-up is reported whether or not keys wait; keys are read into
      // the decoder, where they stay for WaitKey.
      if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || !ReadInput()) gone_ = true;
    }
    return gone_;
  }

  void DiscardKeys() override {
    // What waits is read and thrown away rather than flushed unread, so
    // that a paste under way is still known as one when its rest arrives.
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) waiting = 0;
    for (int reads = (waiting + kReadSize - 1) / kReadSize; reads > 0 && !gone_; --reads)
      if (!ReadInput()) gone_ = true;
    decoder_.Reset();
  }

  void Bell() override {
    if (!restored_) WriteAll(capabilities_.bell);
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    std::string out;
    if (tooSmall_) {
      out = capabilities_.exitAttributes + capabilities_.cursorNormal + "\r\n";
    } else {
      if (TakeRedrawRequest()) FitToSize(false);
      if (!tooSmall_) {
        const DisplayState& last = Latest();
        renderer_.Render(last, out);
        renderer_.Release(last.cursorColumn, last.cursorRow, out);
      }
    }
    WriteAll(out);
    LeaveProgramModes();
    RemoveTerminalSignals();
  }

 private:
  // The line discipline, and pasted text marked where the terminal can.
  void EnterProgramModes() {
    termios modes = ProgramModes(own_);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    WriteAll(capabilities_.enterPasteMarks);
  }
  void LeaveProgramModes() {
    WriteAll(capabilities_.exitPasteMarks);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &own_);
  }

  // Acts on suspension and resizing noted by the signal handlers.
  void ServeRequests() {
    if (TakeSuspendRequest()) Suspend();
    if (TakeRedrawRequest()) FitToSize();
  }

  // Ctrl-Z: the terminal gets its own modes back while the program is
  // stopped, with the cursor below the screen; on resumption everything is
  // drawn again.
  void Suspend() {
    // Run from a script, the program may find its shell already back in
    // charge of the terminal (the script stopped first); the shell then
    // keeps its own modes, and nothing is given back.
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
      std::string out;
      if (!tooSmall_) renderer_.Release(1, kScreenRows, out);
      out += capabilities_.exitAttributes + capabilities_.cursorNormal + "\r\n";
      // Should the shell take the terminal meanwhile, this must not stop
      // the program before it has stopped itself.
      sigset_t terminalOutput, outside;
      sigemptyset(&terminalOutput);
      sigaddset(&terminalOutput, SIGTTOU);
      sigprocmask(SIG_BLOCK, &terminalOutput, &outside);
      WriteAll(out);
      LeaveProgramModes();
      sigprocmask(SIG_SETMASK, &outside, nullptr);
    }
    StopThisProcess();
    EnterProgramModes();
    TakeRedrawRequest();
    FitToSize();
  }

  // Reads the terminal's size and draws everything anew: the screen, or the
  // notice when the terminal is too small for it.
  void FitToSize(bool draw = true) {
    TerminalSize size = QueryTerminalSize(STDOUT_FILENO);
    if (size.columns == 0 || size.rows == 0) size = {kScreenColumns, kScreenRows};  // not told: assume it fits
    bool wasTooSmall = tooSmall_;
    tooSmall_ = size.columns < kScreenColumns || size.rows < kScreenRows;
    renderer_.SetTerminalSize(size.columns, size.rows);
    renderer_.Invalidate();
    if (tooSmall_) {
      ShowNotice(size);
      return;
    }
    if (wasTooSmall) DiscardKeys();
    if (draw) {
      std::string out;
      renderer_.Render(Latest(), out);
      WriteAll(out);
    }
  }

  void ShowNotice(TerminalSize size) {
    std::string out = capabilities_.exitAttributes + capabilities_.cursorNormal + capabilities_.clearScreen;
    if (capabilities_.clearScreen.empty()) out += Expand(capabilities_.cursorAddress, 0, 0);
    out += "Orbilex needs a terminal of at least 80 columns and 25 rows.\r\nThis one has " +
           std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
           " rows: please make it larger.";
    WriteAll(out);
  }

  // Tells the decoder how much time has passed since it was last told.
  void PassTime() {
    auto now = Clock::now();
    auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick_);
    lastTick_ += passed;
    decoder_.Elapse(passed);
  }

  // False when the terminal has gone away: its input at an end (a hang-up)
  // or failing (EIO once the other side has closed).
  bool ReadInput() {
    char bytes[kReadSize];
    ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (count <= 0) return false;
    PassTime();
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
    // Keys typed while the notice stands are thrown away; decoded all the
    // same, so that a paste that began meanwhile is known to the end.
    if (tooSmall_) decoder_.Reset();
    return true;
  }

  static constexpr int kReadSize = 256;
  // The display as last told; a blank one until the text screen tells.
  const DisplayState& Latest() const { return latest_ != nullptr ? *latest_ : blank_; }

  TerminalCapabilities capabilities_;
  termios own_;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  const DisplayState* latest_ = nullptr;
  DisplayState blank_;
  std::string out_;
  bool tooSmall_ = false;
  bool restored_ = false;
  bool gone_ = false;  // the terminal has hung up or closed
  Clock::time_point lastTick_ = Clock::now();
};

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string& error) {
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "the terminal type is not known: TERM is not set";
    return nullptr;
  }
  TerminalCapabilities capabilities;
  if (!LoadTerminfo(type, capabilities, error)) return nullptr;
  termios own{};
  if (tcgetattr(STDIN_FILENO, &own) != 0) {
    error = "the terminal's modes cannot be read";
    return nullptr;
  }
  // The character set the terminal shows and sends, from the locale.
  return std::make_unique<Terminal>(std::move(capabilities), LocaleCharset(), own);
}

}  // namespace orbilex
