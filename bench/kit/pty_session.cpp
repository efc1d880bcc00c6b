/*
 * Drives a full-screen program key by key and tells from /proc when it has dealt with each one.
 * RunSession runs it on a pseudo-terminal and measures bytes, write calls, CPU and wall time;
 * PaneCaptures runs it inside tmux and returns the screens. Both follow the same cycle: note the
 * program's count of reads, type a key, then wait until the count has risen and the program is
 * blocked for input again. The rise matters, because right after typing the program may still look
 * blocked in its earlier wait.
 */
#include "kit/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "kit/pty_child.h"

namespace orbilex::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Applies to each step anew, not to the whole session.
constexpr auto kStepLimit = std::chrono::seconds(60);

using Child = PtyChild;

// The function passed on runs in the child, so the caller's directory and environment stay as they
// are. A relative program path is resolved from the new directory, as chdir comes before execl.
bool Start(const std::string& program, const std::string& terminal, const std::string& directory, Child& child,
           std::string& error) {
  const bool started = StartOnPty(
      [&] {
        if (::chdir(directory.c_str()) != 0) _exit(126);
        ::setenv("TERM", terminal.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      },
      child, error);
  // Drain relies on this: a read with nothing to fetch must return EAGAIN instead of blocking.
  // Writes of keys do not block either.
  if (started) ::fcntl(child.master, F_SETFL, ::fcntl(child.master, F_GETFL) | O_NONBLOCK);
  return started;
}

// The program's count of read and write calls so far.
struct Calls {
  // The -1 stays when the counts cannot be read. It is never greater than the count a step starts
  // from, so such a step cannot settle as waiting.
  long reads = -1, writes = -1;
};

Calls CallsOf(pid_t pid) {
  Calls calls;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value;
  while (io >> name >> value) {
    if (name == "syscr:") calls.reads = value;
    if (name == "syscw:") calls.writes = value;
  }
  return calls;
}

// Whether the program is blocked waiting for its terminal: in a read of
// standard input, or in a poll or select. Where its system call cannot be
// read (only a tracer may, under some kernel settings), the kernel function
// it sleeps in tells.
bool WaitingForKey(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream file(process + "/syscall");
  std::string first;
  if (file >> first) {
    if (first == "running") return false;
    const long number = std::strtol(first.c_str(), nullptr, 10);
    std::string argument;
    file >> argument;
    // The file gives the call number and then its arguments in hexadecimal; the first argument of
    // read is the descriptor, and 0x0 is standard input.
    if (number == SYS_read) return std::strtol(argument.c_str(), nullptr, 16) == 0;
    return number == SYS_poll || number == SYS_ppoll || number == SYS_select || number == SYS_pselect6;
  }
  std::ifstream stat(process + "/stat");
  std::string pidField, name, state;
  if (!(stat >> pidField >> name >> state) || state != "S") return false;
  std::ifstream wchan(process + "/wchan");
  std::string function;
  wchan >> function;
  // Only the start of the name is compared, so a variant with a suffix, such as
  // poll_schedule_timeout.constprop.0, matches too.
  for (const char* waiting : {"poll_schedule_timeout", "do_sys_poll", "do_select", "core_sys_select", "wait_woken",
                              "n_tty_read"})
    if (function.rfind(waiting, 0) == 0) return true;
  return false;
}

// Reads what the program sent so far; false when the terminal is closed.
bool Drain(const Child& child, std::size_t& bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(child.master, buffer, sizeof buffer);
    if (n > 0) {
      bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means that nothing is there for now. End of file or another error, such as the EIO
    // Linux gives once the program's side is closed, counts as closed.
    return n < 0 && errno == EAGAIN;
  }
}

enum class Outcome { Waiting, Ended, TimedOut };

// Collects what the program sends until it waits for a key, having read
// more than `reads` times (the key typed), or ends.
Outcome Collect(const Child& child, long reads, SessionStep& step, long& writes, int& status, rusage& usage) {
  const Clock::time_point limit = Clock::now() + kStepLimit;
  int idle = 0;
  for (;;) {
    const bool open = Drain(child, step.bytes);
    const pid_t ended = ::wait4(child.pid, &status, WNOHANG, &usage);
    // wait4 has reaped the child here, so its pid must not be signalled or waited for again.
    if (ended == child.pid) return Outcome::Ended;
    Calls calls = CallsOf(child.pid);
    if (calls.reads > reads && WaitingForKey(child.pid)) {
      // Seen waiting twice in a row with nothing more sent: settled.
      std::size_t before = step.bytes;
      Drain(child, step.bytes);
      if (step.bytes == before && ++idle >= 2) {
        // The counter covers the whole run, so the step gets the difference: 120 before and 135
        // now make 15 writes.
        step.writes = calls.writes - writes;
        writes = calls.writes;
        return Outcome::Waiting;
      }
    } else {
      idle = 0;
    }
    // With the terminal closed but the process not yet ended, the short sleep keeps the loop from
    // spinning.
    if (!open) std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (Clock::now() > limit) return Outcome::TimedOut;
    std::this_thread::yield();
  }
}

}  // namespace

SessionResult RunSession(const std::string& program, const std::string& terminal, const std::string& directory,
                         const std::vector<std::string>& keys) {
  SessionResult result;
  Child child;
  if (!Start(program, terminal, directory, child, result.error)) return result;
  const Clock::time_point started = Clock::now();
  long writes = 0;
  int status = 0;
  rusage usage{};
  bool ended = false;
  // There is one step more than there are keys: step 0 is the start-up, and step i follows key i.
  // With two keys the program must wait after steps 0 and 1 and end in step 2.
  for (std::size_t i = 0; i <= keys.size() && !ended; ++i) {
    long reads = -1;
    if (i > 0) {
      // Taken before the key is written; taken afterwards, the count might already include the
      // read of that key, and Collect would wait for a further one.
      reads = CallsOf(child.pid).reads;
      const std::string& key = keys[i - 1];
      if (::write(child.master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        result.error = "a key could not be typed";
        break;
      }
    }
    SessionStep step;
    const bool last = i == keys.size();
    switch (Collect(child, reads, step, writes, status, usage)) {
      case Outcome::Waiting:
        if (last) result.error = "the program still waits after the last key";
        break;
      case Outcome::Ended:
        ended = true;
        if (!last) result.error = "the program ended after key " + std::to_string(i) + " of " + std::to_string(keys.size());
        break;
      case Outcome::TimedOut:
        result.error = "the program neither waited nor ended after key " + std::to_string(i);
        break;
    }
    result.steps.push_back(step);
    if (!result.error.empty()) break;
  }
  // After an error the program may still run, so it is killed and reaped; this also fills in the
  // usage and status used below.
  if (!ended) {
    ::kill(child.pid, SIGKILL);
    ::wait4(child.pid, &status, 0, &usage);
  }
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  ::close(child.master);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
  // added and the text reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a tmux command on the server; its output.
std::string Tmux(const std::string& socket, const std::string& arguments, bool& ok) {
  // A socket name of its own gives a separate server, and the empty configuration keeps the user's
  // settings out of the captures.
  std::string command = "tmux -L " + socket + " -f /dev/null " + arguments + " 2>/dev/null";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ok = false;
    return output;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ok = ::pclose(pipe) == 0;
  return output;
}

}  // namespace

std::vector<std::string> PaneCaptures(const std::string& program, const std::string& terminal,
                                      const std::string& directory, const std::vector<std::string>& keys,
                                      bool colours, std::string& error) {
  const std::string capturing = colours ? "capture-pane -p -e -t check" : "capture-pane -p -t check";
  static int runs = 0;
  const std::string socket = "orbilex-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
  bool ok = true;
  // Quoted twice in the end, once for the shell that tmux starts and once for the one behind
  // popen. The exec leaves the program itself as the pane's process, so the pid asked for below is
  // the one whose reads are counted.
  const std::string start = "cd " + Quoted(directory) + " && exec env TERM=" + Quoted(terminal) +
                            " LC_ALL=C.UTF-8 " + Quoted(program);
  Tmux(socket, "new-session -d -s check -x 80 -y 25 " + Quoted(start), ok);
  // The status line would take one of the 25 rows from the program.
  Tmux(socket, "set -g status off", ok);
  const pid_t pid = static_cast<pid_t>(std::atol(Tmux(socket, "display -p -t check '#{pane_pid}'", ok).c_str()));
  std::vector<std::string> captures;
  if (!ok || pid <= 0) error = "tmux could not start the program";
  // Capture i shows the screen before key i is typed, counting from 0. For the keys a and b these
  // are the first screen and the one after a; the last key is never sent, and the server's end
  // stops the program.
  for (std::size_t i = 0; i < keys.size() && error.empty(); ++i) {
    // Waits until the program has read the key typed before and waits again.
    const long reads = i == 0 ? -1 : CallsOf(pid).reads;
    if (i > 0) Tmux(socket, "send-keys -t check -l " + Quoted(keys[i - 1]), ok);
    const Clock::time_point limit = Clock::now() + kStepLimit;
    int settled = 0;
    while (settled < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      settled = CallsOf(pid).reads > reads && WaitingForKey(pid) ? settled + 1 : 0;
      if (Clock::now() > limit || ::kill(pid, 0) != 0) {
        error = "the program did not wait for key " + std::to_string(i) + " in tmux";
        break;
      }
    }
    // What the pane shows once tmux has read all the program sent: the same
    // in two captures apart in time.
    std::string capture = Tmux(socket, capturing, ok);
    // Gives up after 100 tries, about a second of pauses, and keeps the latest capture.
    for (int tries = 0; tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string again = Tmux(socket, capturing, ok);
      if (again == capture) break;
      capture = std::move(again);
    }
    captures.push_back(capture);
  }
  Tmux(socket, "kill-server", ok);
  // A failed run returns no screens at all, not the ones taken up to then.
  if (!error.empty()) captures.clear();
  return captures;
}

}  // namespace orbilex::bench
