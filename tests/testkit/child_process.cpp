/*
 * Forks a child to run a test body, waits for it, and turns the wait status into text for test
 * messages.
 */
#include "testkit/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orbilex::testkit {

int RunInChild(const std::function<int()>& body) {
  // Output still buffered at the fork would be copied into the child and could be written twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) RunBodyAndExit(body);
  int status = 0;
  // A handled signal can interrupt the wait; the child still has to be collected, so it waits
  // again.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void RunBodyAndExit(const std::function<int()>& body) {
  int code = 121;
  try {
    code = body();
  } catch (...) {
  }
  ::_exit(code);
}

std::string DescribeStatus(int status) {
  // The two negative values are the testkit's own marks, not wait statuses, so they are sorted out
  // before the macros see them.
  if (status == -1) return "no child process";
  if (status == kStillRunning) return "still running after five seconds";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace orbilex::testkit
