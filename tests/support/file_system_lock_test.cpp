// The operating system's lock through the file system seam: a conflicting
// holder makes a try fail at once and a wait last until it lets go, and a
// wait ends with EINTR when a signal is handled, also by a handler that
// asks for restarted calls (as the terminal's handlers do).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/file_system.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

class FileSystemLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder = ::open(".", O_RDONLY | O_DIRECTORY);
    asker = Files().Open(".", O_RDONLY | O_DIRECTORY, 0);
    ASSERT_GE(holder, 0);
    ASSERT_GE(asker, 0);
  }
  void TearDown() override {
    if (holder >= 0) ::close(holder);
    Files().Close(asker);
  }
  testkit::TempDirectory directory;
  int holder = -1;
  int asker = -1;
};

TEST_F(FileSystemLockTest, ReadersShareAndAWriterIsAlone) {
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  EXPECT_EQ(Files().Lock(asker, false, false), 0);
  EXPECT_EQ(Files().Lock(asker, true, false), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ASSERT_EQ(::flock(holder, LOCK_UN), 0);
  EXPECT_EQ(Files().Lock(asker, true, false), 0);
  EXPECT_EQ(::flock(holder, LOCK_SH | LOCK_NB), -1);
}

TEST_F(FileSystemLockTest, AWaitLastsUntilTheHolderLetsGo) {
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  std::thread other([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(holder);
    holder = -1;
  });
  EXPECT_EQ(Files().Lock(asker, true, true), 0);
  other.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// A holder that never lets go ends each wait after one interval, so that
// the waiting program can look around (has its terminal gone?) and wait
// again.
TEST_F(FileSystemLockTest, AWaitEndsAfterItsIntervalWhileTheHolderKeepsTheLock) {
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  errno = 0;
  EXPECT_EQ(Files().Lock(asker, false, true), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWaitInterval);
}

volatile sig_atomic_t alarms = 0;
void OnAlarm(int) { alarms = alarms + 1; }

TEST_F(FileSystemLockTest, AWaitEndsWhenASignalIsHandled) {
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  struct sigaction action{}, previous{};
  action.sa_handler = &OnAlarm;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  alarms = 0;
  struct itimerval timer{};
  timer.it_value.tv_usec = 50'000;
  ASSERT_EQ(::setitimer(ITIMER_REAL, &timer, nullptr), 0);

  errno = 0;
  EXPECT_EQ(Files().Lock(asker, false, true), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(alarms, 1);
  ::sigaction(SIGALRM, &previous, nullptr);
}

}  // namespace
}  // namespace orbilex
