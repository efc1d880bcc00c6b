// orbilex sync VDIR on a book and a vdir in memory: what a first and a
// later sync change on each side and say of it, --dry-run, the fast path
// that reads no unchanged card, cards that vanish or change while they are
// read, and the state files it refuses.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>

#include <set>

#include "exchange/vdir_cards.h"
#include "records/sync_state.h"
#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/fault_file_system.h"
#include "testkit/stop_points.h"
#include "testkit/temp_directory.h"
#include "testkit/watched_file_system.h"
#include "testkit/vdir_fixture.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::FileOperation;
using testkit::RunCommand;

const std::string kEmail(StorageOf(Category::Email).dataFile);

using testkit::Vcard;

std::string Book() { return RunCommand({"export", "email"}).out; }

// The vdir's card files, by name.
std::set<std::string> Cards(const FaultFileSystem& fs) {
  std::set<std::string> cards;
  for (const std::string& name : fs.Names())
    if (name.starts_with("cards/")) cards.insert(name.substr(6));
  return cards;
}

const std::string kInStep =
    "orbilex: sync: the book: 0 added, 0 removed; the cards: 0 new, 0 changed, 0 deleted; 0 refused\n";

class SyncModeTest : public ::testing::Test {
 protected:
  SyncModeTest() : installed_(fs_) { fs_.PutDirectory("cards"); }
  testkit::CommandResult Sync(std::vector<std::string> options = {}) {
    options.insert(options.begin(), "sync");
    options.push_back("cards");
    return RunCommand(options);
  }
  FaultFileSystem fs_;
  testkit::ScopedFileSystem installed_;
};

TEST_F(SyncModeTest, AFirstSyncMeetsBothSidesAndDoublesNothing) {
  fs_.PutFile(kEmail, testkit::RecordBytes({{"a@example.org", "Alice"}, {"b@example.org", "Bob"}}));
  fs_.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org", "bob@work.example"}, "TEL:1\r\n"));
  const testkit::CommandResult first = Sync();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  const std::string aliceCard = NewCardName(AddressRecord::Make("a@example.org", "Alice").View(), 0);
  EXPECT_EQ(first.err, testkit::Lines({
                                  "orbilex: sync: new card " + aliceCard + " for a@example.org",
                                  "orbilex: sync: added bob@work.example from bob.vcf",
                                  "orbilex: sync: the book: 1 added, 0 removed; the cards: 1 new, 0 changed, 0 "
                                  "deleted; 0 refused",
                              }));
  EXPECT_EQ(Book(), "bob@work.example\tBob\na@example.org\tAlice\nb@example.org\tBob\n");
  EXPECT_EQ(Cards(fs_), (std::set<std::string>{aliceCard, "bob.vcf"}));
  EXPECT_EQ(fs_.Contents("cards/" + aliceCard),
            NewCardBytes(AddressRecord::Make("a@example.org", "Alice").View(), 0));

  const testkit::CommandResult again = Sync();
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, kInStep);
}

TEST_F(SyncModeTest, ALaterSyncCarriesEveryChangeAndSaysEach) {
  fs_.PutFile("cards/ann.vcf", Vcard("Ann", {"ann@example.org"}));
  fs_.PutFile("cards/bo.vcf", Vcard("Bo", {"bo@example.org"}, "NOTE:keep\r\n  me\r\n"));
  fs_.PutFile("cards/cy.vcf", Vcard("Cy", {"cy@example.org", "cy@old.example"}));
  fs_.PutFile("cards/di.vcf", Vcard("Di", {"di@example.org"}));
  ASSERT_EQ(Sync().exitCode, 0);
  // The book: Ann and Bo deleted, Eve added.
  fs_.PutFile(kEmail, testkit::RecordBytes({{"eve@example.org", "Eve"},
                                            {"cy@example.org", "Cy"},
                                            {"cy@old.example", "Cy"},
                                            {"di@example.org", "Di"}}));
  // The vdir: Cy's card changed, Di's deleted, Fay's added.
  fs_.PutFile("cards/cy.vcf", Vcard("Cy", {"cy@example.org", "cy@new.example"}));
  ASSERT_EQ(fs_.Unlink("cards/di.vcf"), 0);
  fs_.PutFile("cards/fay.vcf", Vcard("Fay", {"fay@example.org"}));
  fs_.Restart();

  const testkit::CommandResult sync = Sync();
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  const std::string eveCard = NewCardName(AddressRecord::Make("eve@example.org", "Eve").View(), 0);
  EXPECT_EQ(sync.err, testkit::Lines({
                "orbilex: sync: deleted card ann.vcf (its last address, ann@example.org, was deleted)",
                "orbilex: sync: removed bo@example.org from bo.vcf",
                "orbilex: sync: new card " + eveCard + " for eve@example.org",
                "orbilex: sync: added cy@new.example from cy.vcf",
                "orbilex: sync: added fay@example.org from fay.vcf",
                "orbilex: sync: removed cy@old.example (card changed: cy.vcf)",
                "orbilex: sync: removed di@example.org (card deleted)",
                "orbilex: sync: the book: 2 added, 2 removed; the cards: 1 new, 1 changed, 1 deleted; 0 refused",
            }));
  EXPECT_EQ(Book(), "cy@new.example\tCy\nfay@example.org\tFay\neve@example.org\tEve\ncy@example.org\tCy\n");
  EXPECT_EQ(Cards(fs_), (std::set<std::string>{"bo.vcf", "cy.vcf", eveCard, "fay.vcf"}));
  EXPECT_EQ(fs_.Contents("cards/bo.vcf"), Vcard("Bo", {}, "NOTE:keep\r\n  me\r\n"));
  EXPECT_EQ(Sync().err, kInStep);
}

TEST_F(SyncModeTest, ADryRunSaysWhatASyncWouldDoAndChangesNothing) {
  fs_.PutFile(kEmail, testkit::RecordBytes({{"a@example.org", "Alice"}}));
  fs_.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  fs_.PutFile("cards/.bob.vcf.orblex-new", "a draft a stop left");
  const testkit::FileSnapshot before = testkit::SnapshotOf(fs_);
  const testkit::CommandResult dry = Sync({"--dry-run"});
  EXPECT_EQ(dry.exitCode, 0);
  EXPECT_EQ(testkit::SnapshotOf(fs_), before);
  EXPECT_TRUE(dry.err.ends_with("; nothing was changed\n")) << dry.err;

  const testkit::CommandResult sync = Sync();
  std::string done = sync.err;
  for (std::size_t at = 0; (at = done.find("orbilex: sync: ", at)) != std::string::npos; ++at)
    done.replace(at, 15, "orbilex: sync --dry-run: ");
  done.insert(done.size() - 1, "; nothing was changed");
  EXPECT_EQ(dry.err, done);
  EXPECT_FALSE(fs_.Has("cards/.bob.vcf.orblex-new"));
}

// The card files a sync opened.
std::set<std::string> CardsOpened(const FaultFileSystem& fs) {
  std::set<std::string> opened;
  for (const testkit::OperationRecord& call : fs.Log())
    if (call.operation == FileOperation::Open && call.target.starts_with("cards/") && call.target != "cards/")
      opened.insert(call.target.substr(6));
  return opened;
}

TEST_F(SyncModeTest, ASyncReadsNoCardWhoseSizeAndTimeAreUnchanged) {
  for (char name = 'a'; name <= 'e'; ++name)
    fs_.PutFile("cards/" + std::string(1, name) + ".vcf", Vcard(std::string(1, name), {std::string(1, name) + "@x.org"}));
  fs_.PutFile(kEmail, testkit::RecordBytes({{"new@x.org", "New"}}));
  ASSERT_EQ(Sync().exitCode, 0);
  ASSERT_EQ(Sync().exitCode, 0);
  fs_.Restart();
  EXPECT_EQ(Sync().err, kInStep);
  EXPECT_EQ(CardsOpened(fs_), std::set<std::string>{});

  // The same size, other bytes, a later time: read, and the change taken.
  fs_.PutFile("cards/c.vcf", Vcard("c", {"C@x.org"}));
  fs_.Restart();
  const testkit::CommandResult changed = Sync();
  EXPECT_EQ(CardsOpened(fs_), std::set<std::string>{"c.vcf"});
  EXPECT_NE(changed.err.find("added C@x.org from c.vcf"), std::string::npos) << changed.err;
}

// Changes a card file while the sync reads it: once, in place, at the
// first read of it.
class ChangingWhileRead : public FaultFileSystem {
 public:
  explicit ChangingWhileRead(std::string name) : name_(std::move(name)) {}
  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = FaultFileSystem::Open(path, flags, mode);
    if (path == name_ && (flags & O_ACCMODE) == O_RDONLY) reading_ = fd;
    return fd;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    const ssize_t got = FaultFileSystem::Read(fd, buffer, size);
    if (fd == reading_ && !changed_) {
      changed_ = true;
      // Bob becomes Bea, in place.
      const std::string renamed = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bea";
      const int writer = FaultFileSystem::Open(name_.c_str(), O_WRONLY, 0);
      FaultFileSystem::Write(writer, renamed.data(), renamed.size());
      FaultFileSystem::Close(writer);
    }
    return got;
  }
  bool changed_ = false;

 private:
  std::string name_;
  int reading_ = -1;
};

TEST(SyncWhileTheVdirChangesTest, ACardChangedWhileItIsReadIsLeftForTheNextSync) {
  ChangingWhileRead fs("cards/bob.vcf");
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  const testkit::CommandResult sync = RunCommand({"sync", "cards"});
  EXPECT_TRUE(fs.changed_);
  EXPECT_EQ(sync.exitCode, 0);
  EXPECT_TRUE(sync.err.starts_with("orbilex: sync: bob.vcf changed while it was read: left for the next sync\n"))
      << sync.err;
  EXPECT_EQ(Book(), "");
  const testkit::CommandResult next = RunCommand({"sync", "cards"});
  EXPECT_NE(next.err.find("added b@example.org from bob.vcf"), std::string::npos) << next.err;
  EXPECT_EQ(Book(), "b@example.org\tBea\n");
}

// The card changing as it is read gives what the book holds already: no
// card is made for that entry beside it.
TEST(SyncWhileTheVdirChangesTest, ACardLeftForTheNextSyncIsNotDoubledByANewCard) {
  ChangingWhileRead fs("cards/bob.vcf");
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(kEmail, testkit::RecordBytes({{"b@example.org", "Bea"}}));
  fs.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  const testkit::CommandResult sync = RunCommand({"sync", "cards"});
  EXPECT_TRUE(fs.changed_);
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  const testkit::CommandResult next = RunCommand({"sync", "cards"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(RunCommand({"sync", "cards"}).err, kInStep);
  std::set<std::string> cards;
  for (const std::string& name : fs.Names())
    if (name.starts_with("cards/")) cards.insert(name);
  EXPECT_EQ(cards, std::set<std::string>{"cards/bob.vcf"}) << sync.err << next.err;
  EXPECT_EQ(Book(), "b@example.org\tBea\n");
}

// Removes a card file just before the sync opens it.
class VanishingCard : public FaultFileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    if (path == vanishing) {
      vanishing.clear();
      FaultFileSystem::Unlink(path);
    }
    return FaultFileSystem::Open(path, flags, mode);
  }
  std::string vanishing;
};

TEST(SyncWhileTheVdirChangesTest, ACardThatVanishesWhileItIsReadChangesNothingUntilTheNextSync) {
  VanishingCard fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  ASSERT_EQ(RunCommand({"sync", "cards"}).exitCode, 0);
  // Changed since, then gone as it is opened: the book keeps what it gave.
  fs.PutFile("cards/bob.vcf", Vcard("Bob", {"bob@example.org"}));
  fs.PutFile("cards/new.vcf", Vcard("New", {"new@example.org"}));
  fs.vanishing = "cards/bob.vcf";
  const testkit::CommandResult sync = RunCommand({"sync", "cards"});
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  EXPECT_EQ(Book(), "new@example.org\tNew\nb@example.org\tBob\n");
  fs.vanishing = "cards/new.vcf";
  RunCommand({"sync", "cards"});
  EXPECT_EQ(Book(), "new@example.org\tNew\n");
}

// Puts other bytes in a card file as the sync begins the draft that is
// to replace it.
class ChangedBeforeItsEdit : public FaultFileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    if (std::string_view(path) == "cards/.bo.vcf.orblex-new") PutFile("cards/bo.vcf", Vcard("Bo", {"b@x.org"}, "TEL:2\r\n"));
    return FaultFileSystem::Open(path, flags, mode);
  }
};

TEST(SyncWhileTheVdirChangesTest, ACardChangedSinceItWasReadIsNeverWrittenOver) {
  ChangedBeforeItsEdit fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile("cards/bo.vcf", Vcard("Bo", {"b@x.org", "bo@x.org"}));
  ASSERT_EQ(RunCommand({"sync", "cards"}).exitCode, 0);
  fs.PutFile(kEmail, testkit::RecordBytes({{"b@x.org", "Bo"}}));  // bo@x.org deleted in the book
  const testkit::CommandResult sync = RunCommand({"sync", "cards"});
  EXPECT_EQ(sync.exitCode, 0);
  EXPECT_TRUE(sync.err.starts_with("orbilex: sync: bo.vcf changed since it was read: left for the next sync\n"))
      << sync.err;
  EXPECT_EQ(fs.Contents("cards/bo.vcf"), Vcard("Bo", {"b@x.org"}, "TEL:2\r\n"));
  EXPECT_FALSE(fs.Has("cards/.bo.vcf.orblex-new"));
  // The card changed: the next sync takes it as it is now.
  const testkit::CommandResult next = RunCommand({"sync", "cards"});
  EXPECT_EQ(next.err, kInStep);
  EXPECT_EQ(Book(), "b@x.org\tBo\n");
}

TEST_F(SyncModeTest, ACardRefusedIsToldOnceUntilItChanges) {
  fs_.PutFile("cards/nomail.vcf", Vcard("No Mail", {}));
  fs_.PutFile("cards/broken.vcf", "BEGIN:VCARD\r\nFN:Half\r\n");
  const testkit::CommandResult first = Sync();
  EXPECT_EQ(first.exitCode, 1);
  EXPECT_EQ(first.err, testkit::Lines({
                "orbilex: sync: broken.vcf:1: not a vcard file: a card begun here with no END:VCARD; nothing is "
                "taken from it",
                "orbilex: sync: nomail.vcf:1: refused, a card without EMAIL: \"No Mail\"",
                "orbilex: sync: the book: 0 added, 0 removed; the cards: 0 new, 0 changed, 0 deleted; 2 refused",
            }));
  const testkit::CommandResult again = Sync();
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, kInStep);
  fs_.PutFile("cards/nomail.vcf", Vcard("Still No Mail", {}));
  EXPECT_EQ(Sync().exitCode, 1);
}

// A value far longer than a reader holds is quoted by its beginning and
// its length in the file, as import quotes it.
TEST_F(SyncModeTest, ARefusalQuotesALongValueByItsBeginningAndItsWholeLength) {
  const std::string address = std::string(5000, 'a') + "@x.org";
  fs_.PutFile("cards/long.vcf", Vcard("Long", {address}));
  const testkit::CommandResult sync = Sync();
  EXPECT_EQ(sync.exitCode, 1);
  EXPECT_NE(sync.err.find(": refused, "), std::string::npos) << sync.err;
  EXPECT_NE(sync.err.find(": " + std::string(80, 'a') + "... (5006 characters)\n"), std::string::npos) << sync.err;
}

// The last entry a card gives, deleted in the book, leaves on the card
// the EMAIL the book refused: the card, though it holds no more than a
// card of the sync's own, is kept.
TEST_F(SyncModeTest, ACardKeepsTheEmailTheBookRefusedWhenItsLastEntryIsDeleted) {
  fs_.PutFile("cards/ann.vcf", Vcard("Ann", {"ann@example.org", "\xE6\xBC\xA2@example.org"}));
  ASSERT_EQ(Sync().exitCode, 1);
  ASSERT_EQ(Book(), "ann@example.org\tAnn\n");
  fs_.PutFile(kEmail, "");  // ann@example.org deleted in the book
  const testkit::CommandResult sync = Sync();
  EXPECT_EQ(sync.err.find("deleted card"), std::string::npos) << sync.err;
  ASSERT_TRUE(fs_.Has("cards/ann.vcf")) << sync.err;
  EXPECT_EQ(fs_.Contents("cards/ann.vcf"), Vcard("Ann", {"\xE6\xBC\xA2@example.org"}));
  EXPECT_EQ(Book(), "");
}

TEST_F(SyncModeTest, AStateThatIsNotWholeOrOfAnotherVdirIsRefusedAndNothingChanges) {
  fs_.PutFile("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  fs_.PutFile("ORBLEX.SYN", "ORBLXSYN\x01 torn");
  testkit::FileSnapshot before = testkit::SnapshotOf(fs_);
  const testkit::CommandResult torn = Sync();
  EXPECT_EQ(torn.exitCode, 100);
  EXPECT_EQ(torn.err,
            "orbilex: sync: ORBLEX.SYN is not a whole sync state of this program: nothing is synced (move it away, "
            "and the next sync is a first one)\n");
  EXPECT_EQ(testkit::SnapshotOf(fs_), before);

  ASSERT_TRUE(fs_.Unlink("ORBLEX.SYN") == 0);
  fs_.Restart();
  ASSERT_EQ(Sync().exitCode, 0);
  fs_.PutDirectory("other");
  before = testkit::SnapshotOf(fs_);
  const testkit::CommandResult other = RunCommand({"sync", "other"});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_NE(other.err.find("ORBLEX.SYN is the state of a sync with "), std::string::npos) << other.err;
  EXPECT_EQ(testkit::SnapshotOf(fs_), before);
}

TEST_F(SyncModeTest, ApproximateStoresTheLookAlikesOfACardAsImportDoes) {
  fs_.PutFile("cards/em.vcf", Vcard("Em \xE2\x80\x94 Dash", {"em@example.org"}));
  const testkit::CommandResult plain = Sync({"--dry-run"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("em.vcf:4: refused, the description holds U+2014"), std::string::npos) << plain.err;
  const testkit::CommandResult approximate = Sync({"--approximate"});
  EXPECT_EQ(approximate.exitCode, 0) << approximate.err;
  EXPECT_EQ(Book(), "em@example.org\tEm - Dash\n");
  // Its card is as it was; what it gave stays, with the option or without.
  EXPECT_EQ(Sync().err, kInStep);
  // Deleted in the book, it leaves the card by a sync without the option
  // too: its EMAIL is found as the option read it.
  fs_.PutFile("cards/em2.vcf", Vcard("Em \xE2\x80\x94 Two", {"two@example.org"}, "TEL:2\r\n"));
  ASSERT_EQ(Sync({"--approximate"}).exitCode, 0);
  fs_.PutFile(kEmail, "");
  const testkit::CommandResult without = Sync();
  EXPECT_EQ(without.exitCode, 0) << without.err;
  EXPECT_FALSE(fs_.Has("cards/em.vcf")) << without.err;
  EXPECT_EQ(fs_.Contents("cards/em2.vcf"), Vcard("Em \xE2\x80\x94 Two", {}, "TEL:2\r\n")) << without.err;
  EXPECT_EQ(Sync().err, kInStep);
}

// On the operating system's files: the vdir named relative to the book's
// directory of -C, the cards' own times, and a card read again while its
// time is too young to tell a change of the same size apart.
TEST(SyncOnTheFileSystemTest, ACardIsNotReadOnceItsTimeCanStandForItsBytes) {
  testkit::TempDirectory directory;
  ASSERT_EQ(::mkdir("book", 0755), 0);
  ASSERT_EQ(::mkdir("cards", 0755), 0);
  testkit::WriteFileBytes("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  const auto sync = [&directory] {
    const testkit::CommandResult result = RunCommand({"-C", "book", "sync", "../cards"});
    EXPECT_EQ(::chdir(directory.Path().c_str()), 0);
    return result;
  };
  // Whether a sync opened the card.
  const auto readsTheCard = [&sync] {
    testkit::WatchedFileSystem watched;
    EXPECT_EQ(sync().err, kInStep);
    const std::vector<std::string>& opened = watched.Opened();
    return std::find(opened.begin(), opened.end(), "../cards/bob.vcf") != opened.end();
  };
  EXPECT_NE(sync().err.find("added b@example.org from bob.vcf"), std::string::npos);
  EXPECT_TRUE(readsTheCard()) << "a card changed a moment ago";
  const struct timespec anHourAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "cards/bob.vcf", anHourAgo, 0), 0);
  EXPECT_TRUE(readsTheCard()) << "a card of another time";
  EXPECT_FALSE(readsTheCard()) << "a card whose time stands for its bytes";
  EXPECT_EQ(testkit::ReadFileBytes("cards/bob.vcf"), Vcard("Bob", {"b@example.org"}));
  EXPECT_TRUE(testkit::PathExists("book/ORBLEX.SYN"));
  EXPECT_FALSE(testkit::PathExists("book/ORBLEX.SY$"));
}

// The vdir under any name that leads to it is the same vdir, a state
// written with a name as given included; another directory is refused.
TEST(SyncOnTheFileSystemTest, AnyNameOfTheVdirIsTheSameVdir) {
  testkit::TempDirectory directory;
  ASSERT_EQ(::mkdir("book", 0755), 0);
  ASSERT_EQ(::mkdir("cards", 0755), 0);
  ASSERT_EQ(::mkdir("other", 0755), 0);
  ASSERT_EQ(::symlink("cards", "link"), 0);
  ASSERT_EQ(::symlink((directory.Path() + "/cards").c_str(), "book/far"), 0);
  testkit::WriteFileBytes("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  const auto sync = [&directory](const std::string& vdir) {
    const testkit::CommandResult result = RunCommand({"-C", "book", "sync", vdir});
    EXPECT_EQ(::chdir(directory.Path().c_str()), 0);
    return result;
  };
  ASSERT_EQ(sync("../cards").exitCode, 0);
  const std::vector<std::string> names = {"../cards/", "../book/../cards", "../link", "../link/../cards", "far",
                                          directory.Path() + "/./cards"};
  for (const std::string& name : names) {
    const testkit::CommandResult result = sync(name);
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_EQ(result.err, kInStep) << name;
  }

  // A state of the vdir named through a link, as one was written before
  // the vdir's one name was kept: read, and written again with that name.
  const auto stored = [] {
    const std::string bytes = testkit::ReadFileBytes("book/ORBLEX.SYN");
    return DecodeSyncState(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  std::optional<SyncState> state = stored();
  ASSERT_TRUE(state);
  const std::string oneName = state->vdir;
  state->vdir = directory.Path() + "/link/";
  testkit::WriteFileBytes("book/ORBLEX.SYN", EncodeSyncState(*state));
  EXPECT_EQ(sync("../cards").err, kInStep);
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->vdir, oneName);

  const std::string before = testkit::ReadFileBytes("book/ORBLEX.SYN");
  const testkit::CommandResult other = sync("../other");
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_NE(other.err.find("ORBLEX.SYN is the state of a sync with "), std::string::npos) << other.err;
  EXPECT_EQ(testkit::ReadFileBytes("book/ORBLEX.SYN"), before);
}

// A link among the cards leads out of the vdir, or to another card: no
// card of the vdir, so nothing it leads to is read into the book.
TEST(SyncOnTheFileSystemTest, ALinkAmongTheCardsIsNoCard) {
  testkit::TempDirectory directory;
  ASSERT_EQ(::mkdir("book", 0755), 0);
  ASSERT_EQ(::mkdir("cards", 0755), 0);
  testkit::WriteFileBytes("outside.vcf", Vcard("Out", {"out@example.org"}));
  testkit::WriteFileBytes("cards/bob.vcf", Vcard("Bob", {"b@example.org"}));
  ASSERT_EQ(::symlink((directory.Path() + "/outside.vcf").c_str(), "cards/out.vcf"), 0);
  ASSERT_EQ(::symlink("bob.vcf", "cards/twin.vcf"), 0);
  const testkit::CommandResult result = RunCommand({"-C", "book", "sync", "../cards"});
  ASSERT_EQ(::chdir(directory.Path().c_str()), 0);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("out@example.org"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("twin.vcf"), std::string::npos) << result.err;
  EXPECT_EQ(RunCommand({"-C", "book", "export", "email"}).out, "b@example.org\tBob\n");
  ASSERT_EQ(::chdir(directory.Path().c_str()), 0);
}

}  // namespace
}  // namespace orbilex
