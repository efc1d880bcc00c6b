// A later sync that changes both sides in every way (a card edited, one
// deleted, one written, entries added to and removed from the book) is
// stopped at each of its file calls (killed, and with the power cut there
// in both ways), made to fail at each, and has each of its writes torn;
// then an undisturbed sync must end exactly as one from the start does
// (the book's bytes and the vdir's files alike, nothing of the stopped one
// left), and a sync after it must change nothing.
#include <gtest/gtest.h>

#include <cerrno>

#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/stop_points.h"
#include "testkit/vdir_fixture.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::FileSnapshot;

const std::string kEmail(StorageOf(Category::Email).dataFile);

using testkit::Vcard;

// The book and the vdir after a first sync, then changed on both sides.
FileSnapshot Changed() {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(kEmail, testkit::RecordBytes({{"a@example.org", "Ann"},
                                           {"b@example.org", "Bo"},
                                           {"c@example.org", "Cy"},
                                           {"d@example.org", "Di"}}));
  fs.PutFile("cards/ann.vcf", Vcard("Ann", {"a@example.org"}));
  fs.PutFile("cards/bo.vcf", Vcard("Bo", {"b@example.org"}, "TEL:1\r\n"));
  fs.PutFile("cards/cy.vcf", Vcard("Cy", {"c@example.org"}));
  fs.PutFile("cards/di.vcf", Vcard("Di", {"d@example.org"}));
  EXPECT_EQ(testkit::RunCommand({"sync", "cards"}).exitCode, 0);
  fs.PutFile(kEmail, testkit::RecordBytes({{"e@example.org", "Eve"}, {"c@example.org", "Cy"}, {"d@example.org", "Di"}}));
  fs.PutFile("cards/cy.vcf", Vcard("Cy", {"c@example.org", "c2@example.org"}));
  EXPECT_EQ(fs.Unlink("cards/di.vcf"), 0);
  fs.PutFile("cards/fay.vcf", Vcard("Fay", {"f@example.org"}));
  fs.PutFile("cards/nomail.vcf", Vcard("No Mail", {}));
  return testkit::SnapshotOf(fs);
}

void PutChanged(FaultFileSystem& fs, const FileSnapshot& files) {
  fs.PutDirectory("cards");
  testkit::PutSnapshot(fs, files);
}

// What a sync leaves: the book as exported and every file of the vdir.
struct Outcome {
  std::string book;
  FileSnapshot cards;
  bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(const FaultFileSystem& fs) {
  Outcome outcome{testkit::RunCommand({"export", "email"}).out, {}};
  for (const auto& [name, bytes] : testkit::SnapshotOf(fs))
    if (name.starts_with("cards/")) outcome.cards.emplace_back(name, bytes);
  return outcome;
}

std::string Shown(const Outcome& outcome) {
  std::string text = outcome.book;
  for (const auto& [name, bytes] : outcome.cards) text += name + "\n";
  return text;
}

const std::string kInStep =
    "orbilex: sync: the book: 0 added, 0 removed; the cards: 0 new, 0 changed, 0 deleted; 0 refused\n";

struct Reference {
  FileSnapshot changed;
  Outcome synced;
};

const Reference& TheReference() {
  static const Reference reference = [] {
    Reference made{Changed(), {}};
    FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    PutChanged(fs, made.changed);
    testkit::RunCommand({"sync", "cards"});
    made.synced = OutcomeOf(fs);
    return made;
  }();
  return reference;
}

testkit::StopPointRun SyncRun() {
  // Made now, before the sweep installs its file systems: the reference's
  // own would put the operating system's back when it goes.
  TheReference();
  testkit::StopPointRun run;
  run.setUp = [](FaultFileSystem& fs) { PutChanged(fs, TheReference().changed); };
  run.program = [] { testkit::RunCommand({"sync", "cards"}); };
  run.check = [](FaultFileSystem& fs, int) -> std::string {
    const testkit::CommandResult again = testkit::RunCommand({"sync", "cards"});
    if (again.exitCode != 0 && again.exitCode != 1) return "the next sync ended with " + std::to_string(again.exitCode);
    const Outcome outcome = OutcomeOf(fs);
    if (!(outcome == TheReference().synced))
      return "the next sync ended otherwise:\n" + Shown(outcome) + "where an undisturbed one ends:\n" +
             Shown(TheReference().synced);
    for (const std::string& name : fs.Names())
      if (name.ends_with(".orblex-new") || name == "ORBLEX.SY$" || name == "ORBLEX.NEW") return name + " left over";
    const testkit::CommandResult after = testkit::RunCommand({"sync", "cards"});
    if (after.err != kInStep) return "a sync after it said:\n" + after.err;
    if (!(OutcomeOf(fs) == outcome)) return "a sync after it changed the files";
    return "";
  };
  return run;
}

TEST(SyncStopPointsTest, TheReferenceChangesBothSides) {
  const Reference& reference = TheReference();
  EXPECT_EQ(reference.synced.book, "c2@example.org\tCy\nf@example.org\tFay\ne@example.org\tEve\nc@example.org\tCy\n");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : reference.synced.cards) names.push_back(name);
  EXPECT_EQ(names.size(), 5u) << Shown(reference.synced);  // bo, cy, Eve's new card, fay, nomail
}

TEST(SyncStopPointsTest, AfterEveryStopTheNextSyncEndsAsAnUndisturbedOne) {
  const testkit::StopPointReport report = testkit::TryEveryStopPoint(SyncRun());
  EXPECT_GT(report.callsTried, 50);
  EXPECT_TRUE(report.failures.empty()) << testkit::Lines(report.failures);
}

TEST(SyncStopPointsTest, AfterEveryFailureOrTornWriteTheNextSyncEndsAsAnUndisturbedOne) {
  testkit::FaultKinds kinds;
  kinds.stops.clear();
  kinds.failures.push_back([](testkit::FileOperation) { return EIO; });
  const testkit::StopPointReport report = testkit::TryEveryFault(SyncRun(), kinds);
  EXPECT_TRUE(report.failures.empty()) << testkit::Lines(report.failures);
}

}  // namespace
}  // namespace orbilex
