// Runs a program on a fresh 80x25 pseudo-terminal and measures what it
// sends to the terminal.
//
//   pty_probe [--settle=MS] [--runs=N] start -- PROGRAM [ARGS...]
//     Starts the program N times (default 20) and prints the median time in
//     microseconds from just before it is started to the last byte it sends
//     before it falls silent for MS milliseconds (default 300) or ends.
//
//   pty_probe [--settle=MS] keys KEYS... -- PROGRAM [ARGS...]
//     Starts the program once and prints, one per line, the bytes it sends
//     until it falls silent: first on its own, then after each KEYS
//     argument is typed (\r, \e and \xHH stand for those bytes).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

int settleMs = 300;

using Child = orbilex::bench::PtyChild;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "pty_probe: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

Child Start(char** program) {
  Child child;
  std::string error;
  if (!orbilex::bench::StartOnPty([program] { ::execvp(program[0], program); }, child, error)) {
    std::fprintf(stderr, "pty_probe: %s\n", error.c_str());
    std::exit(1);
  }
  return child;
}

// Reads until the program has been silent for the settle time or has
// ended; returns the bytes read, and the time of the last one in last.
std::size_t ReadUntilSilent(const Child& child, Clock::time_point& last) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    pollfd in{child.master, POLLIN, 0};
    int ready = ::poll(&in, 1, settleMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return total;
    ssize_t n = ::read(child.master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return total;  // EIO: every descriptor of the terminal is closed
    last = Clock::now();
    total += static_cast<std::size_t>(n);
  }
}

void Stop(Child& child) {
  ::kill(child.pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    char buffer[4096];
    while (::read(child.master, buffer, sizeof buffer) > 0) {
    }
    if (::waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
      ::close(child.master);
      return;
    }
    ::usleep(10000);
  }
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, nullptr, 0);
  ::close(child.master);
}

std::string Unescape(const char* text) {
  std::string bytes;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\\' || p[1] == '\0') {
      bytes += *p;
      continue;
    }
    ++p;
    if (*p == 'r') bytes += '\r';
    else if (*p == 'e') bytes += '\x1b';
    else if (*p == 'x' && p[1] != '\0' && p[2] != '\0') {
      bytes += static_cast<char>(std::strtol(std::string(p + 1, 2).c_str(), nullptr, 16));
      p += 2;
    } else bytes += *p;
  }
  return bytes;
}

int Usage() {
  std::fprintf(stderr,
               "usage: pty_probe [--settle=MS] [--runs=N] start -- PROGRAM [ARGS...]\n"
               "       pty_probe [--settle=MS] keys KEYS... -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != '\0'; ++i) {
    if (std::strncmp(argv[i], "--settle=", 9) == 0) settleMs = std::atoi(argv[i] + 9);
    else if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    else return Usage();
  }
  if (i >= argc) return Usage();
  std::string mode = argv[i++];
  std::vector<std::string> keys;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) keys.push_back(Unescape(argv[i]));
  if (i + 1 >= argc) return Usage();
  char** program = argv + i + 1;
  ::signal(SIGPIPE, SIG_IGN);

  if (mode == "start" && keys.empty()) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      Clock::time_point started = Clock::now();
      Child child = Start(program);
      Clock::time_point last = started;
      if (ReadUntilSilent(child, last) == 0) {
        std::fprintf(stderr, "pty_probe: %s sent nothing\n", program[0]);
        Stop(child);
        return 1;
      }
      times.push_back(std::chrono::duration<double, std::micro>(last - started).count());
      Stop(child);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.0f\n", times[times.size() / 2]);
    return 0;
  }
  if (mode == "keys") {
    Child child = Start(program);
    Clock::time_point last;
    std::printf("%zu\n", ReadUntilSilent(child, last));
    for (const std::string& typed : keys) {
      if (::write(child.master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) Fail("write");
      std::printf("%zu\n", ReadUntilSilent(child, last));
    }
    Stop(child);
    return 0;
  }
  return Usage();
}
