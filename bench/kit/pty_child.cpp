/*
 * Opens a pseudo-terminal, sizes it before the fork so that the child finds 80x25 from its start,
 * and makes it the child's controlling terminal, which works only once setsid has made the child a
 * session leader.
 */
#include "kit/pty_child.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orbilex::bench {

bool StartOnPty(const std::function<void()>& exec, PtyChild& child, std::string& error) {
  child.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (child.master < 0 || ::grantpt(child.master) != 0 || ::unlockpt(child.master) != 0) {
    error = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (::ioctl(child.master, TIOCSWINSZ, &size) != 0) {
    error = std::string("TIOCSWINSZ: ") + std::strerror(errno);
    return false;
  }
  // ptsname returns a static buffer, so the name is copied.
  const std::string slaveName = ::ptsname(child.master);
  child.pid = ::fork();
  if (child.pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (child.pid == 0) {
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    // The three copies keep the terminal open; the extra descriptor would otherwise pass to the
    // program.
    if (slave > 2) ::close(slave);
    exec();
    _exit(127);
  }
  return true;
}

}  // namespace orbilex::bench
