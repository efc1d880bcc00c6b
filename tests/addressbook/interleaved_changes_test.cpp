// Two copies change one category at once: while one copy's Add form or
// Delete field waits for its user, another copy stores or deletes entries
// of the same category. Whatever the other did stays as done, and the first
// makes its change to the category as it stands when it finishes. The runs
// are stopped at every file call of both copies' work (as a kill stops
// them, and with the power cut there); after the restarted program's
// recovery the category holds what it held before, or what the other copy
// left, or both changes, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/delete_address.h"
#include "fault_books.h"
#include "records/address_book_lock.h"
#include "records/category_storage.h"
#include "records/data_file_rebuild.h"
#include "records/import_journal.h"
#include "testkit/stop_points.h"

namespace orbilex {
namespace {

using testkit::Books;
using testkit::Entry;
using testkit::FaultFileSystem;
using testkit::StopPointReport;
using testkit::StopPointRun;

const std::vector<Entry> kWww = {{"www.one.example", "one"}, {"www.two.example", "two"}, {"www.three.example", "three"}};
const Entry kTyped{"www.typed.example", "typed"};
const Entry kImported{"www.imported.example", "imported"};
const Entry kOtherAdd{"www.other.example", "other"};

// The other copy's change, made under the lock as its file work is.
void Exclusively(const std::function<void()>& change) {
  AddressBookLock lock;
  lock.Hold(LockMode::Exclusive, [] {});
  change();
}

AddressRecord RecordOf(const Entry& entry) { return AddressRecord::Make(entry.first, entry.second); }

std::vector<Entry> Without(std::vector<Entry> entries, const std::string& address) {
  std::erase_if(entries, [&](const Entry& entry) { return entry.first == address; });
  return entries;
}

std::vector<Entry> InFront(const Entry& entry, std::vector<Entry> entries) {
  entries.insert(entries.begin(), entry);
  return entries;
}

struct Interleaving {
  std::string name;
  bool add;          // the first copy's Add, or else its Delete
  std::string keys;  // what its user types
  std::function<void()> other;
  std::vector<Entry> otherOnly;  // the category after the other's change alone
  std::vector<Entry> both;       // and after both
};

std::vector<Interleaving> Interleavings() {
  const std::string www(StorageOf(Category::Www).dataFile);
  const std::string typed = kTyped.first + "\r" + kTyped.second + "\r";
  return {
      {"an import lands while the Add form is shown", true, typed,
       [] {
         ImportEntries entries;
         entries[IndexOf(Category::Www)] = {RecordOf(kImported)};
         Exclusively([&] { ImportIntoCategories(entries); });
       },
       InFront(kImported, kWww), InFront(kTyped, InFront(kImported, kWww))},
      {"another Add is stored while the Add form is shown", true, typed,
       [] { Exclusively([] { AddInFront(Category::Www, RecordOf(kOtherAdd)); }); }, InFront(kOtherAdd, kWww),
       InFront(kTyped, InFront(kOtherAdd, kWww))},
      {"a Delete is done while the Add form is shown", true, typed,
       [www] { Exclusively([&] { RemoveAddress(www, "www.two.example"); }); }, Without(kWww, "www.two.example"),
       InFront(kTyped, Without(kWww, "www.two.example"))},
      {"an import lands while the Delete field is shown", false, "www.one.example\r",
       [] {
         ImportEntries entries;
         entries[IndexOf(Category::Www)] = {RecordOf(kImported)};
         Exclusively([&] { ImportIntoCategories(entries); });
       },
       InFront(kImported, kWww), InFront(kImported, Without(kWww, "www.one.example"))},
      {"another Delete is done while the Delete field is shown", false, "www.one.example\r",
       [www] { Exclusively([&] { RemoveAddress(www, "www.three.example"); }); },
       Without(kWww, "www.three.example"), Without(Without(kWww, "www.three.example"), "www.one.example")},
  };
}

StopPointRun RunOf(const Interleaving& interleaving, const Books& books) {
  StopPointRun run;
  run.setUp = [books](FaultFileSystem& fs) { testkit::PutBooks(fs, books); };
  run.program = [interleaving] {
    HeadlessBackend& keys = testkit::FreshScreen(0);
    // The other copy's change comes at the first key wait of the form.
    keys.Then(interleaving.other).Keys(interleaving.keys);
    for (int i = 0; i < 4; ++i) keys.Key(' ');
    if (interleaving.add) {
      AddAddress(Category::Www);
    } else {
      DeleteAddress(Category::Www);
    }
  };
  run.check = [books, interleaving](FaultFileSystem& fs, int exitCode) -> std::string {
    if (exitCode != 0 && exitCode != -1) return "ended with " + std::to_string(exitCode);
    if (std::optional<int> stopped = testkit::RecoverAsAtStartUp())
      return "the recovery stopped with " + std::to_string(*stopped);
    std::vector<std::vector<Entry>> allowed = {interleaving.both};
    if (exitCode != 0) {
      allowed.push_back(kWww);
      allowed.push_back(interleaving.otherOnly);
    }
    return testkit::CheckBooks(fs, books, Category::Www, allowed);
  };
  return run;
}

TEST(InterleavedChanges, NeitherChangeIsLostAtAnyStop) {
  Books books;
  books[IndexOf(Category::Www)] = kWww;
  books[IndexOf(Category::Ftp)] = {{"ftp.one.example", "files"}};
  for (const Interleaving& interleaving : Interleavings()) {
    SCOPED_TRACE(interleaving.name);
    const StopPointRun run = RunOf(interleaving, books);
    StopPointReport report = testkit::TryEveryStopPoint(run);
    EXPECT_TRUE(report.failures.empty()) << testkit::Lines(report.failures);
    std::cout << "[ stops    ] " << interleaving.name << ": " << report.callsTried + 1
              << " stop points, each killed and with two kinds of power cut\n";
  }
}

}  // namespace
}  // namespace orbilex
