// The sync's change of a data file: entries added in front and others
// removed in one rebuild; nothing written when nothing changes; the data
// file gone when nothing is left.
#include <gtest/gtest.h>

#include "records/data_file_rebuild.h"
#include "testkit/data_file_fixture.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

using testkit::Entry;

TEST(ChangeEntriesTest, AddsInFrontAndRemovesInOneRebuild) {
  struct Case {
    std::string what;
    std::optional<std::vector<Entry>> before;  // none: no data file
    std::vector<Entry> inFront;
    std::string removed;  // the addresses that go
    std::optional<std::vector<Entry>> after;
    long renames;
  };
  const std::vector<Case> cases = {
      {"both at once", std::vector<Entry>{{"a@x", "A"}, {"b@x", "B"}, {"a@x", "twin"}}, {{"n@x", "N"}}, "a@x",
       std::vector<Entry>{{"n@x", "N"}, {"b@x", "B"}}, 1},
      {"into an empty book", std::nullopt, {{"n@x", "N"}}, "", std::vector<Entry>{{"n@x", "N"}}, 1},
      {"nothing to change", std::vector<Entry>{{"a@x", "A"}}, {}, "z@x", std::vector<Entry>{{"a@x", "A"}}, 0},
      {"nothing left", std::vector<Entry>{{"a@x", "A"}}, {}, "a@x", std::nullopt, 0},
      {"no book and nothing to add", std::nullopt, {}, "a@x", std::nullopt, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    testkit::FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    if (test.before) fs.PutFile("orblex.000", testkit::RecordBytes(*test.before));
    std::vector<AddressRecord> inFront;
    for (const auto& [address, description] : test.inFront) inFront.push_back(AddressRecord::Make(address, description));
    ChangeEntries("orblex.000", inFront, [&](RecordView record) { return record.Address() == test.removed; });
    const std::optional<std::string> after = fs.Contents("orblex.000");
    EXPECT_EQ(after.has_value(), test.after.has_value());
    if (after && test.after) EXPECT_EQ(*after, testkit::RecordBytes(*test.after));
    long renames = 0;
    for (const testkit::OperationRecord& call : fs.Log()) renames += call.operation == testkit::FileOperation::Rename;
    EXPECT_EQ(renames, test.renames);
    EXPECT_EQ(fs.Names(), test.after ? std::vector<std::string>{"orblex.000"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orbilex
