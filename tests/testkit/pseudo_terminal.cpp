/*
 * Runs a child on a fresh pseudo-terminal and converses with it through the master side. The
 * constructor opens the terminal, Start forks, and ReadSome gathers the child's output into
 * output_ while WaitFor or Wait is running. WaitFor searches everything gathered since the start,
 * so text seen earlier satisfies it at once.
 */
#include "testkit/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "testkit/child_process.h"

namespace orbilex::testkit {

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  slaveName_ = ::ptsname(master_);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ::ioctl(master_, TIOCSWINSZ, &size);
}

PseudoTerminal::~PseudoTerminal() {
  Close();
  if (child_ > 0) Wait();
}

void PseudoTerminal::Start(const std::function<int()>& body) {
  // Output still buffered at the fork would exist in both processes and could appear twice.
  std::fflush(nullptr);
  child_ = ::fork();
  if (child_ != 0) return;
  ::close(master_);  // only the test holds the master, so that closing it hangs up
  ::setsid();
  // This works only after setsid and without O_NOCTTY, since a session leader that has no terminal
  // takes the first it opens.
  const int slave = ::open(slaveName_.c_str(), O_RDWR);  // becomes the controlling terminal
  if (slave < 0) ::_exit(122);
  ::dup2(slave, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  // A slave that already is descriptor 0 or 1 must stay open.
  if (slave > STDOUT_FILENO) ::close(slave);
  ::setenv("TERM", "xterm-256color", 1);
  RunBodyAndExit(body);
}

void PseudoTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(master_, bytes.data(), bytes.size());
    // An interrupted write is tried again and a partial one continues with the rest; other
    // failures drop the remaining bytes.
    if (written <= 0 && errno != EINTR) return;
    if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PseudoTerminal::ReadSome(int milliseconds) {
  if (master_ < 0) return false;
  pollfd out{master_, POLLIN, 0};
  if (::poll(&out, 1, milliseconds) <= 0) return false;
  char bytes[4096];
  ssize_t count = ::read(master_, bytes, sizeof bytes);
  if (count <= 0) return false;
  output_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

bool PseudoTerminal::WaitFor(std::string_view text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    ReadSome(20);
  }
  return true;
}

void PseudoTerminal::Close() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

int PseudoTerminal::Wait() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  // After Close, ReadSome returns at once, so the usleep keeps this loop from spinning.
  for (;;) {
    pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status, 0);
      status = kStillRunning;
      break;
    }
    // The child must never block on a full terminal while it ends.
    if (!ReadSome(10)) ::usleep(10000);
  }
  child_ = -1;
  return status;
}

void Tell(std::string_view text) {
  ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace orbilex::testkit
