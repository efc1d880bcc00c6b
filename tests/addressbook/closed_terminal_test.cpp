// A copy that waits for another copy's lock and meanwhile loses its terminal
// (closed with SIGHUP ignored, as under nohup) stops as a hang-up, 129,
// before it touches any file of the address books.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/delete_address.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "testkit/console_fixture.h"
#include "testkit/data_file_fixture.h"

namespace orbilex {
namespace {

using testkit::Entry;

// The lock is held by another copy at the first try; the terminal closes
// while the operation waits, and then the lock comes free.
class TerminalClosesDuringTheWait : public testkit::RecordingFileSystem {
 public:
  explicit TerminalClosesDuringTheWait(HeadlessBackend& terminal) : terminal_(terminal) {}
  int Lock(int fd, bool exclusive, bool wait) override {
    if (!wait && !waited_) {
      errno = EWOULDBLOCK;
      return -1;
    }
    waited_ = true;
    terminal_.CloseTerminal();
    return RecordingFileSystem::Lock(fd, exclusive, wait);
  }

 private:
  HeadlessBackend& terminal_;
  bool waited_ = false;
};

TEST(ClosedTerminal, AnOperationWaitingForTheLockStopsBeforeItTouchesAFile) {
  const std::vector<Entry> entries = {{"example.org", "an entry"}, {"example.net", "another"}};
  const std::pair<const char*, std::function<void(Category)>> operations[] = {
      {"Add", AddAddress},           {"Delete", DeleteAddress},       {"Search", SearchForAddress},
      {"View", ViewAddressList},     {"Report", PrintAddressList},
  };
  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    testkit::OperationSession s;
    testkit::WriteDataFile("orblex.001", entries);
    TerminalClosesDuringTheWait files(s.keys);

    EXPECT_EQ(testkit::ExitCodeOf([&] { run(Category::Ftp); }), 129);

    for (const std::string& step : files.Steps()) EXPECT_EQ(step.find("rblex"), std::string::npos) << step;
    EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{"orblex.001"});
    EXPECT_EQ(testkit::ReadEntries("orblex.001"), entries);
    EXPECT_EQ(s.keys.KeysWaitedFor(), 0);
  }
}

}  // namespace
}  // namespace orbilex
