// Two copies of the program in one directory: every operation takes the
// directory's lock before it looks at a data file, waits under the
// WorkingIndicator while another copy holds it in a conflicting mode, and
// can still be ended with Ctrl-C while it waits.
#include "addressbook/book_access.h"
#include "records/address_book_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/delete_address.h"
#include "addressbook/displays.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "console/text_screen.h"
#include "console/break_request.h"
#include "testkit/data_file_fixture.h"
#include "support/file_system.h"
#include "testkit/console_fixture.h"

namespace orbilex {
namespace {

using testkit::Entry;

// The other copy of the program: its own open of the directory, holding
// the lock in the mode given.
class OtherCopy {
 public:
  explicit OtherCopy(bool exclusive) : fd_(::open(".", O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::flock(fd_, exclusive ? LOCK_EX : LOCK_SH), 0);
  }
  ~OtherCopy() { LetGo(); }
  void LetGo() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The operating system's file system, except that a wait for the lock
// first runs the test's action (the other copy letting go, or Ctrl-C) and
// notes whether "Working..." was shown meanwhile; the looks at data files
// are noted in order with the waits.
class WaitingFileSystem : public FileSystem {
 public:
  explicit WaitingFileSystem(std::function<bool()> duringWait) : duringWait_(std::move(duringWait)) {
    SetFileSystem(this);
  }
  ~WaitingFileSystem() override { SetFileSystem(nullptr); }

  int Lock(int fd, bool exclusive, bool wait) override {
    if (wait) {
      events.push_back(testkit::WorkingIndicatorShown() ? "wait shown" : "wait hidden");
      if (!duringWait_()) {
        errno = EINTR;
        return -1;
      }
    }
    return FileSystem::Lock(fd, exclusive, wait);
  }
  int Stat(const char* path, struct stat* status) override {
    if (std::string(path).starts_with("orblex.")) events.push_back(std::string("look at ") + path);
    return FileSystem::Stat(path, status);
  }

  std::vector<std::string> events;

 private:
  std::function<bool()> duringWait_;
};

const std::vector<Entry> kEntries = {{"example.org", "an entry"}};

struct Operation {
  const char* name;
  std::function<void(Category)> run;
  std::string keys;
  bool exclusive;
};

const Operation kOperations[] = {
    {"Add", AddAddress, "\x1b", true},
    {"Delete", DeleteAddress, "nothing\r ", true},
    {"View", ViewAddressList, "\x1b", false},
    {"Search", SearchForAddress, "entry\r\x1b", false},
    {"Report", PrintAddressList, "f", false},
};

TEST(AddressBookLock, EachOperationWaitsForAConflictingHolderUnderTheIndicator) {
  for (const Operation& operation : kOperations)
    for (bool otherExclusive : {false, true}) {
      SCOPED_TRACE(std::string(operation.name) + (otherExclusive ? " while another writes" : " while another reads"));
      testkit::OperationSession s;
      testkit::WriteDataFile("orblex.001", kEntries);
      s.keys.Keys(operation.keys);
      OtherCopy other(otherExclusive);
      WaitingFileSystem files([&other] {
        other.LetGo();
        return true;
      });

      operation.run(Category::Ftp);

      const bool waits = otherExclusive || operation.exclusive;
      std::vector<std::string> expected = {"look at orblex.001"};
      if (waits) expected.insert(expected.begin(), "wait shown");
      // Nothing of the category is looked at before the lock is held.
      ASSERT_GE(files.events.size(), expected.size());
      EXPECT_EQ(std::vector<std::string>(files.events.begin(), files.events.begin() + expected.size()), expected);
      EXPECT_TRUE(s.keys.ScriptDone());
      EXPECT_EQ(testkit::ReadEntries("orblex.001"), kEntries);
    }
}

TEST(AddressBookLock, CtrlCEndsTheWait) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    testkit::OperationSession s;
    testkit::WriteDataFile("orblex.001", kEntries);
    OtherCopy other(true);
    WaitingFileSystem files([] {
      RequestBreak();
      return false;
    });

    EXPECT_EQ(testkit::ExitCodeOf([&] { operation.run(Category::Ftp); }), 255);

    EXPECT_EQ(files.events, std::vector<std::string>{"wait shown"});
    EXPECT_EQ(s.keys.KeysWaitedFor(), 0);
    EXPECT_EQ(testkit::ReadEntries("orblex.001"), kEntries);
  }
}

// The operating system's file system, except that every wait for the lock
// ends at once as though its interval had passed; the test's action runs
// at each of them.
class IntervalFileSystem : public FileSystem {
 public:
  explicit IntervalFileSystem(std::function<void()> atEachWait) : atEachWait_(std::move(atEachWait)) {
    SetFileSystem(this);
  }
  ~IntervalFileSystem() override { SetFileSystem(nullptr); }

  int Lock(int fd, bool exclusive, bool wait) override {
    if (!wait) return FileSystem::Lock(fd, exclusive, false);
    ++waits;
    atEachWait_();
    errno = EWOULDBLOCK;
    return -1;
  }

  int waits = 0;

 private:
  std::function<void()> atEachWait_;
};

// With the hang-up signal ignored, or lost, a copy waiting for the lock
// still finds out that its terminal has gone, at the next interval, and
// stops as a hang-up stops it, before it touches any file.
TEST(AddressBookLock, ATerminalThatWentAwayEndsTheWaitAsAHangUp) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    testkit::OperationSession s;
    testkit::WriteDataFile("orblex.001", kEntries);
    s.keys.Keys(operation.keys);
    OtherCopy other(true);
    IntervalFileSystem files([&files, &s] {
      if (files.waits == 3) s.keys.CloseTerminal();
    });

    EXPECT_EQ(testkit::ExitCodeOf([&] { operation.run(Category::Ftp); }), 129);

    EXPECT_EQ(files.waits, 3);
    EXPECT_EQ(s.keys.KeysWaitedFor(), 0);
    EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{"orblex.001"});
    EXPECT_EQ(testkit::ReadEntries("orblex.001"), kEntries);
  }
}

// After the wait the indicator is as the operation had it: still shown for
// an Add that shows it from its start, hidden for the others.
TEST(AddressBookLock, TheIndicatorIsPutBackAsItWasBeforeTheWait) {
  for (bool shownBefore : {false, true}) {
    testkit::OperationSession s;
    if (shownBefore) ShowWorkingIndicator();
    OtherCopy other(true);
    WaitingFileSystem files([&other] {
      other.LetGo();
      return true;
    });
    AddressBookLock lock;
    OnScreen screen(shownBefore);
    HoldAddressBooks(lock, LockMode::Exclusive, screen);
    EXPECT_EQ(files.events, std::vector<std::string>{"wait shown"});
    EXPECT_EQ(testkit::WorkingIndicatorShown(), shownBefore);
  }
}

}  // namespace
}  // namespace orbilex
