// Data files the program did not write: names that are no plain file
// (a directory, links that lead nowhere or in a circle, a pipe, a device)
// and files of arbitrary bytes. None crashes an operation, hangs it, or
// makes it write anywhere but a plain file of the current directory; each
// ends where the rules say, in the right failure code, and the next start
// leaves the file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/delete_address.h"
#include "addressbook/displays.h"
#include "addressbook/print_address_list.h"
#include "addressbook/book_access.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "console/text_screen.h"
#include "testkit/data_file_fixture.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::ExitCodeOf;
using testkit::ReadFileBytes;

struct Operation {
  const char* name;
  std::function<void(Category)> run;
  std::string keys;  // enough to end it however it goes
};

const Operation kOperations[] = {
    {"Add", AddAddress, "www.new.example\rnew\r    "},
    {"Delete", DeleteAddress, "no.such.address\r    "},
    {"View", ViewAddressList, "        "},
    {"Search", SearchForAddress, "a\r                "},
    {"Report", PrintAddressList, "f    "},
};

// What stands under the WWW data file's name.
struct Name {
  const char* what;
  std::function<void()> make;
  // The code each operation ends with; nothing where it returns (the
  // operations that only read, and Delete, then show the NoDataScreen).
  std::optional<int> addEnds;
  std::optional<int> othersEnd;
};

const Name kNames[] = {
    {"a directory", [] { ::mkdir("orblex.003", 0755); }, kAccessDenied, std::nullopt},
    {"a link that leads nowhere", [] { ::symlink("elsewhere/created", "orblex.003"); }, kAccessDenied,
     std::nullopt},
    {"a link to itself", [] { ::symlink("orblex.003", "orblex.003"); }, kAccessDenied, kAccessDenied},
    {"a pipe", [] { ::mkfifo("orblex.003", 0644); }, kAccessDenied, std::nullopt},
    {"a link to a device", [] { ::symlink("/dev/null", "orblex.003"); }, kAccessDenied, std::nullopt},
};

std::string Kind(const std::filesystem::path& path) {
  const auto status = std::filesystem::symlink_status(path);
  if (std::filesystem::is_symlink(status)) return "link to " + std::filesystem::read_symlink(path).string();
  if (std::filesystem::is_directory(status)) return "directory";
  if (std::filesystem::is_fifo(status)) return "pipe";
  if (std::filesystem::is_regular_file(status)) return "file";
  return "none";
}

TEST(HostileDataFile, ANameThatIsNoPlainFileIsNeverWrittenThrough) {
  for (const Name& name : kNames)
    for (const Operation& operation : kOperations) {
      SCOPED_TRACE(std::string(operation.name) + " on " + name.what);
      testkit::OperationSession s;
      ::mkdir("elsewhere", 0755);
      name.make();
      const std::string before = Kind("orblex.003");
      s.keys.Keys(operation.keys);

      const std::optional<int> ended = ExitCodeOf([&] { operation.run(Category::Www); });

      EXPECT_EQ(ended, std::string(operation.name) == "Add" ? name.addEnds : name.othersEnd);
      EXPECT_EQ(Kind("orblex.003"), before);
      EXPECT_FALSE(testkit::PathExists("elsewhere/created"));
      // What a stop leaves is cleared by the next start, and the name still
      // stands as it did.
      HeadlessBackend restart;
      restart.Keys("    ");
      InitTextScreen(restart);
      EXPECT_EQ(ExitCodeOf(RecoverAtStartUpAndTell), std::nullopt);
      EXPECT_EQ(testkit::DirectoryNames(), (std::vector<std::string>{"elsewhere", "orblex.003"}));
      EXPECT_EQ(Kind("orblex.003"), before);
    }
}

// A link to a plain file stands for that file: it is read, and rebuilt in
// place, and the link stays.
TEST(HostileDataFile, ALinkToAPlainFileIsFollowed) {
  testkit::OperationSession s;
  testkit::WriteDataFile("entries.dat", {{"www.old.example", "old"}});
  ASSERT_EQ(::symlink("entries.dat", "orblex.003"), 0);
  s.keys.Keys("www.new.example\rnew\r");
  AddAddress(Category::Www);
  EXPECT_EQ(Kind("orblex.003"), "link to entries.dat");
  EXPECT_EQ(testkit::ReadEntries("entries.dat"),
            (std::vector<testkit::Entry>{{"www.new.example", "new"}, {"www.old.example", "old"}}));
}

// Random bytes of random lengths, oversized length bytes and control and
// escape bytes among them: every operation either runs through or stops
// with code 100 where a record is cut short, never crashes (the sanitizer
// build watches every read), and after the next start the file holds what
// the operation's rules leave in it.
TEST(HostileDataFile, AnyBytesEndInARunThroughOrCode100) {
  std::mt19937 random(20240611);
  const int lengths[] = {0, 1, 141, 142, 143, 284, 300, 426, 710, 997};
  int runs = 0;
  for (int length : lengths)
    for (int variant = 0; variant < 4; ++variant) {
      std::string bytes(length, '\0');
      for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
      // Every third record with lengths far past 70, and escape sequences.
      for (std::size_t at = 0; at + 142 <= bytes.size(); at += 3 * 142) {
        bytes[at] = static_cast<char>(0xFF);
        bytes[at + 71] = static_cast<char>(0xC8);
        const std::string escapes = "\x1b[2J\x1b]0;x\x07\x1b" "c";
        bytes.replace(at + 72, escapes.size(), escapes);
      }
      const bool whole = length > 0 && length % 142 == 0;
      for (const Operation& operation : kOperations) {
        SCOPED_TRACE(std::string(operation.name) + " on " + std::to_string(length) + " bytes");
        testkit::OperationSession s;
        testkit::WriteFileBytes("orblex.003", bytes);
        s.keys.Keys(operation.keys).Keys(std::string(40, ' '));
        const std::optional<int> ended = ExitCodeOf([&] { operation.run(Category::Www); });
        ++runs;
        const bool adds = std::string(operation.name) == "Add";
        const bool rebuilds = adds || std::string(operation.name) == "Delete";
        if (whole) {
          EXPECT_EQ(ended, std::nullopt);
          EXPECT_EQ(CurrentWindow(), TextWindow{}) << "the text window is left as the whole screen";
        } else if (rebuilds) {
          // The copy out meets the cut record before anything is changed.
          EXPECT_EQ(ended, kReadPastEnd);
        } else if (ended) {
          // A reader stops where it meets it (one that tests for the end
          // first reads nothing of an empty file).
          EXPECT_EQ(*ended, kReadPastEnd);
        }

        HeadlessBackend restart;
        restart.Keys("    ");
        InitTextScreen(restart);
        EXPECT_EQ(ExitCodeOf(RecoverAtStartUpAndTell), std::nullopt);
        std::string expected = bytes;
        if (adds && whole)
          expected.insert(0, testkit::RecordBytes({{"www.new.example", "new"}}));
        EXPECT_EQ(ReadFileBytes("orblex.003"), expected);
      }
    }
  std::cout << "[ hostile  ] " << runs << " runs on random data files, none crashed\n";
}

}  // namespace
}  // namespace orbilex
