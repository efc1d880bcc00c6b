/*
 * Starts a program with its three standard streams redirected, waits for it, and reports its wall
 * time, peak memory and exit code. A failing exit code is only reported; failing to start or to
 * wait throws.
 */
#include "kit/child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

// The child inherits this environment as it stands at the start, earlier setenv calls included.
extern char** environ;

namespace orbilex::bench {
namespace {

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  // A copy would have the same actions destroyed twice.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  void Open(int fd, const std::string& path, int flags) {
    ::posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0644);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildRun RunChild(const std::vector<std::string>& command, const std::string& output, const std::string& errors) {
  // These pointers borrow the command's strings, which outlive the call. The command needs at
  // least the program's name, as argv[0] is what gets started.
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  SpawnActions actions;
  actions.Open(0, "/dev/null", O_RDONLY);
  actions.Open(1, output, O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(2, errors, O_WRONLY | O_CREAT | O_TRUNC);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  // posix_spawnp returns its error number, so the message uses that and not errno.
  if (int error = ::posix_spawnp(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ); error != 0)
    throw std::runtime_error("cannot start " + CommandText(command) + ": " + std::strerror(error));
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("waiting for " + CommandText(command) + ": " + std::strerror(errno));
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakResidentKiB = usage.ru_maxrss;
  // An exit with 3 gives 3; an end by signal 9 gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string CommandText(const std::vector<std::string>& command) {
  std::string text;
  // Arguments are joined without quoting, so one that contains a space reads as two.
  for (const std::string& argument : command) text += (text.empty() ? "" : " ") + argument;
  return text;
}

}  // namespace orbilex::bench
