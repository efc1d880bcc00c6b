/*
 * Checks the simulated file system that stands in for the real one when failures are tested. Some
 * tests call it directly, to see what a kill or a power cut leaves and how a simulated stop
 * unwinds the program. Others install it with ScopedFileSystem and work through DosFile, so that
 * an injected error is seen as the failure code a caller gets. Faults are placed by the number of
 * a call, counted from the start or the last Restart, so an added or removed file call moves the
 * point where a fault strikes. PutFile prepares files without being counted.
 */
#include "testkit/fault_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "support/dos_file.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::FileOperation;
using testkit::PowerCutLoss;
using testkit::ScopedFileSystem;
using testkit::SimulatedStop;

// Writes the whole text to the named file through the seam, created or
// truncated, optionally followed by an fsync of the file.
void WriteWhole(FileSystem& fs, const char* name, std::string_view text, bool sync) {
  // An existing file is emptied by this open, before the write. The two are separate changes, and
  // a power cut can keep the first and lose the second.
  int fd = fs.Open(name, O_RDWR | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fs.Write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Without the fsync the bytes are there for every reader and survive a kill, but not a power
  // cut.
  if (sync) {
    ASSERT_EQ(fs.Fsync(fd), 0);
  }
  ASSERT_EQ(fs.Close(fd), 0);
}

// An fsync of a file covers its bytes, not its name. Creations, removals and renames become
// durable through an fsync of the directory that holds them.
void SyncDirectoryOf(FileSystem& fs) {
  int fd = fs.Open(".", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fs.Fsync(fd), 0);
  ASSERT_EQ(fs.Close(fd), 0);
}

// The directory as "name=contents" lines, for comparing whole states.
std::string StateOf(const FaultFileSystem& fs) {
  // An empty directory gives an empty string. The expected states are compared as text, so they
  // list the names in the order Names gives them, new before old.
  std::string state;
  for (const std::string& name : fs.Names()) state += name + "=" + fs.Contents(name).value_or("<dir>") + "\n";
  return state;
}

TEST(FaultFileSystemTest, PowerCutKeepsOnlyWhatWasMadeDurable) {
  struct Case {
    const char* what;
    std::function<void(FaultFileSystem&)> steps;
    PowerCutLoss loss;
    std::string afterKill;      // the state a kill leaves: everything written
    std::string afterPowerCut;  // the state after the power fails as well
  };
  const std::vector<Case> cases = {
      {"a new file synced, and its name",
       [](FaultFileSystem& fs) {
         // Both syncs are needed for the file to survive: the next two cases leave out one each,
         // and lose the name or the bytes.
         WriteWhole(fs, "new", "abc", true);
         SyncDirectoryOf(fs);
       },
       PowerCutLoss::UnsyncedChanges, "new=abc\nold=old\n", "new=abc\nold=old\n"},
      {"a new file synced, its name not",
       [](FaultFileSystem& fs) { WriteWhole(fs, "new", "abc", true); }, PowerCutLoss::UnsyncedChanges,
       "new=abc\nold=old\n", "old=old\n"},
      {"a new name synced, its bytes not",
       [](FaultFileSystem& fs) {
         // The name survives and the bytes do not, so the power cut leaves an empty file, "new=",
         // and not a missing one.
         WriteWhole(fs, "new", "abc", false);
         SyncDirectoryOf(fs);
       },
       PowerCutLoss::UnsyncedChanges, "new=abc\nold=old\n", "new=\nold=old\n"},
      {"a removal not synced", [](FaultFileSystem& fs) { ASSERT_EQ(fs.Unlink("old"), 0); },
       PowerCutLoss::UnsyncedChanges, "", "old=old\n"},
      {"a removal synced",
       [](FaultFileSystem& fs) {
         // After the directory's sync the removal is final, and the power cut no longer brings the
         // old entry back.
         ASSERT_EQ(fs.Unlink("old"), 0);
         SyncDirectoryOf(fs);
       },
       PowerCutLoss::UnsyncedChanges, "", ""},
      {"a rename not synced", [](FaultFileSystem& fs) { ASSERT_EQ(fs.Rename("old", "moved"), 0); },
       PowerCutLoss::UnsyncedChanges, "moved=old\n", "old=old\n"},
      {"a rename synced",
       [](FaultFileSystem& fs) {
         ASSERT_EQ(fs.Rename("old", "moved"), 0);
         SyncDirectoryOf(fs);
       },
       PowerCutLoss::UnsyncedChanges, "moved=old\n", "moved=old\n"},
      {"a rewrite not synced, changes lost", [](FaultFileSystem& fs) { WriteWhole(fs, "old", "NEW!", false); },
       PowerCutLoss::UnsyncedChanges, "old=NEW!\n", "old=old\n"},
      {"a rewrite not synced, truncation kept", [](FaultFileSystem& fs) { WriteWhole(fs, "old", "NEW!", false); },
       PowerCutLoss::UnsyncedWrites, "old=NEW!\n", "old=\n"},
      {"an overwrite in place not synced",
       [](FaultFileSystem& fs) {
         // Writing three bytes at offset 1 turns "old" into "oXYZ", one byte longer. Nothing was
         // truncated, so losing the unsynced write gives back the old bytes and the old length.
         int fd = fs.Open("old", O_RDWR, 0);
         ASSERT_EQ(fs.Seek(fd, 1, SEEK_SET), 1);
         ASSERT_EQ(fs.Write(fd, "XYZ", 3), 3);
         ASSERT_EQ(fs.Close(fd), 0);
       },
       PowerCutLoss::UnsyncedWrites, "old=oXYZ\n", "old=old\n"},
      {"a removed file's bytes synced through a descriptor still open",
       [](FaultFileSystem& fs) {
         // The descriptor outlives the name. The fsync makes the new bytes durable, but the
         // directory is not synced, so the power cut brings the name back, now with "OLD" in it.
         int fd = fs.Open("old", O_RDWR, 0);
         ASSERT_EQ(fs.Unlink("old"), 0);
         ASSERT_EQ(fs.Write(fd, "OLD", 3), 3);
         ASSERT_EQ(fs.Fsync(fd), 0);
         ASSERT_EQ(fs.Close(fd), 0);
       },
       PowerCutLoss::UnsyncedChanges, "", "old=OLD\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs twice from a fresh file system, because a kill and a power cut each need the
    // state as the steps left it.
    for (bool powerCut : {false, true}) {
      FaultFileSystem fs;
      // A file put here counts as durable already, which is why an unsynced removal or rename of
      // it is undone by the power cut.
      fs.PutFile("old", "old");
      // An ASSERT that fails inside the steps leaves only the lambda; the state is still compared
      // below.
      c.steps(fs);
      if (powerCut)
        fs.PowerCut(c.loss);
      else
        fs.Restart();
      EXPECT_EQ(StateOf(fs), powerCut ? c.afterPowerCut : c.afterKill) << (powerCut ? "power cut" : "kill");
    }
  }
}

TEST(FaultFileSystemTest, StopThrowsBeforeTheCallTakesEffectAndNothingTakesEffectAfter) {
  FaultFileSystem fs;
  fs.PutFile("data", "12345");
  int fd = fs.Open("data", O_RDWR, 0);  // call 1
  // The number is that of a call since the start, not from here on: the open was call 1, so the
  // second write below is the one that stops.
  fs.StopAt(3);
  ASSERT_EQ(fs.Write(fd, "ab", 2), 2);  // call 2
  try {
    fs.Write(fd, "cd", 2);  // call 3
    FAIL() << "no stop";
  } catch (const SimulatedStop& stop) {
    EXPECT_EQ(stop.operation, 3);
  }
  EXPECT_TRUE(fs.Stopped());
  // The program's clean-up runs on, but changes nothing and is not counted.
  errno = 0;
  // The stop has been thrown once, so calls after it return -1 instead of throwing again. errno
  // was cleared so that EIO can only come from this call.
  EXPECT_EQ(fs.Unlink("data"), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(fs.Close(fd), -1);
  EXPECT_EQ(fs.OperationCount(), 3);
  // The call that stopped is logged and counted although it had no effect; the Unlink and the
  // Close after it are not.
  ASSERT_EQ(fs.Log().size(), 3u);
  EXPECT_EQ(fs.Log()[2].operation, FileOperation::Write);
  EXPECT_EQ(fs.Log()[2].target, "data");

  fs.Restart();
  EXPECT_FALSE(fs.Stopped());
  // "ab" from call 2 replaced the first two bytes of "12345". Had call 3 taken effect, this would
  // be "abcd5".
  EXPECT_EQ(fs.Contents("data"), "ab345");
  EXPECT_EQ(fs.Close(fd), -1) << "a restart closes every descriptor";
  // The count began again at the restart, and the Close just refused is call 1: a call on a dead
  // descriptor counts too.
  EXPECT_EQ(fs.OperationCount(), 1);
}

TEST(FaultFileSystemTest, StopAtACloseIsThrownByTheNextCallThatMayThrow) {
  FaultFileSystem fs;
  fs.PutFile("data", "x");
  fs.StopAt(2);
  int fd = fs.Open("data", O_RDWR, 0);
  // This is call 2, where the stop falls. It returns -1 and the exception stays pending, through
  // the second Close as well.
  EXPECT_EQ(fs.Close(fd), -1) << "destructors close files: a close never throws";
  EXPECT_TRUE(fs.Stopped());
  EXPECT_EQ(fs.Close(fd), -1);
  try {
    struct stat status;
    // Stat throws what the Close held back, and the exception names call 2, the one that was
    // stopped, not the Stat.
    fs.Stat("data", &status);
    FAIL() << "no stop";
  } catch (const SimulatedStop& stop) {
    EXPECT_EQ(stop.operation, 2);
  }
}

// An error injected at one call reaches the program as the failure code the
// file layer makes of it, and the call changes nothing.
TEST(FaultFileSystemTest, InjectedErrorsBecomeFailureCodes) {
  struct Case {
    const char* what;
    int error;
    long at;  // the call to fail, counted from the Open
    FailureCode expected;
  };
  // The steps: 1 list, 2 open, 3 fstat, 4 write, 5 fsync, 6 seek, 7 read.
  const std::vector<Case> cases = {
      {"no free descriptor at the open", EMFILE, 2, kNoFreeHandle},
      {"disk full at the write", ENOSPC, 4, kDiskFull},
      {"quota exceeded at the write", EDQUOT, 4, kDiskFull},
      {"i/o error at the write", EIO, 4, kWriteFault},
      {"i/o error at the fsync", EIO, 5, kWriteFault},
      {"disk full at the fsync", ENOSPC, 5, kDiskFull},
      {"i/o error at the read", EIO, 7, kReadFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultFileSystem fs;
    // The file layer goes through fs while this object lives. DosFile is declared later and so is
    // destroyed first, while fs is still installed.
    ScopedFileSystem installed(fs);
    fs.PutFile("data", "0123456789");
    fs.FailAt(c.at, c.error);
    DosFile file;
    Failure failure = file.OpenExisting("data");
    // A Failure tests true when something went wrong, so the steps after the first failure are
    // skipped and its code, file and system error stay as they were.
    if (!failure) failure = file.Write("ab", 2);
    if (!failure) failure = file.Sync();
    if (!failure) failure = file.Seek(0);
    char buffer[4];
    std::size_t got = 0;
    if (!failure) failure = file.Read(buffer, sizeof buffer, got);
    EXPECT_EQ(failure.code, c.expected);
    EXPECT_EQ(failure.file, "data");
    EXPECT_EQ(failure.systemError, c.error);
    ASSERT_GE(fs.Log().size(), static_cast<std::size_t>(c.at));
    // Makes sure the fault struck the step the case is about: with at = 4 the log's entry 3 must
    // be the write. An extra call inside OpenExisting would shift the numbers and show here.
    EXPECT_EQ(fs.Log()[c.at - 1].operation, (std::vector<FileOperation>{
                                                 FileOperation::ListDirectory, FileOperation::Open,
                                                 FileOperation::Fstat, FileOperation::Write, FileOperation::Fsync,
                                                 FileOperation::Seek, FileOperation::Read})[c.at - 1]);
    // Up to call 4 the write failed or was never reached. From call 5 on it has landed, and the
    // contents differ.
    if (c.at <= 4) {
      EXPECT_EQ(fs.Contents("data"), "0123456789") << "the failed call wrote nothing";
    }
    // Only an fsync that succeeded makes the write survive the power.
    fs.PowerCut();
    // Just the read error at call 7 comes after a successful fsync, so "ab" survives there. With
    // the fsync itself failing at call 5, the old bytes return.
    EXPECT_EQ(fs.Contents("data"), c.at > 5 ? "ab23456789" : "0123456789");
  }
}

TEST(FaultFileSystemTest, AFullDiskTakesWhatFitsThenRefuses) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  fs.PutFile("other", std::string(90, 'o'));
  // The other file takes 90 of the 100 bytes, which leaves room for 10 of the 16 written below.
  fs.SetCapacity(100);
  DosFile file;
  ASSERT_EQ(file.Create("data").code, kNoFailure);
  EXPECT_EQ(file.Write("0123456789ABCDEF", 16).code, kDiskFull);
  EXPECT_EQ(fs.Contents("data"), "0123456789") << "the short write lands, as on a real disk";
  // The short write left the position at 10, the end of the file, where even two bytes more would
  // need room.
  ASSERT_EQ(file.Seek(0).code, kNoFailure);
  EXPECT_EQ(file.Write("ab", 2).code, kNoFailure) << "overwriting needs no room";
  EXPECT_EQ(fs.Contents("data"), "ab23456789");
}

TEST(FaultFileSystemTest, ATornWriteLandsHalfAndTheNextWriteFindsTheDiskFull) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  DosFile file;
  ASSERT_EQ(file.Create("data").code, kNoFailure);
  // The write is the next call, hence the count so far plus one. Of its 10 bytes half land, 5, and
  // the disk-full code comes from the attempt to write the rest.
  fs.TearAt(fs.OperationCount() + 1);
  EXPECT_EQ(file.Write("0123456789", 10).code, kDiskFull);
  EXPECT_EQ(fs.Contents("data"), "01234");
  EXPECT_EQ(file.Write("ab", 2).code, kNoFailure) << "only the one write after it fails";
  // The position stayed behind the five bytes that landed, so "ab" follows them directly.
  EXPECT_EQ(fs.Contents("data"), "01234ab");
}

TEST(FaultFileSystemTest, AReadOnlyDirectoryRefusesNewRemovedAndRenamedNames) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  fs.PutFile("kept", "old");
  fs.SetDirectoryWritable(false);
  DosFile file;
  EXPECT_EQ(DirectoryWritable().code, kAccessDenied);
  EXPECT_EQ(file.Create("new").code, kAccessDenied);
  EXPECT_EQ(DeleteFile("kept").code, kAccessDenied);
  EXPECT_EQ(RenameFile("kept", "other").code, kAccessDenied);
  // The files in it can still be opened, truncated and written.
  ASSERT_EQ(file.Create("kept").code, kNoFailure);
  EXPECT_EQ(file.Write("x", 1).code, kNoFailure);
  // The refused calls left no trace: no new name, and the old one neither removed nor renamed.
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"kept"});
  EXPECT_EQ(fs.Contents("kept"), "x");
  fs.SetDirectoryWritable(true);
  EXPECT_EQ(DirectoryWritable().code, kNoFailure);
}

TEST(FaultFileSystemTest, TooManyOpenFilesIsNoFreeHandle) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  fs.PutFile("a", "");
  fs.PutFile("b", "");
  // The limit is on descriptors open at one time, so closing the first file is enough for the same
  // open of the second to succeed.
  fs.SetDescriptorLimit(1);
  DosFile first, second;
  EXPECT_EQ(first.OpenExisting("a").code, kNoFailure);
  EXPECT_EQ(second.OpenExisting("b").code, kNoFreeHandle);
  EXPECT_EQ(first.Close().code, kNoFailure);
  EXPECT_EQ(second.OpenExisting("b").code, kNoFailure);
}

TEST(FaultFileSystemTest, LocksConflictBetweenDescriptorsUntilTheHolderLetsGo) {
  FaultFileSystem fs;
  fs.PutFile("lock", "");
  int holder = fs.Open("lock", O_RDWR, 0);
  int asker = fs.Open("lock", O_RDWR, 0);
  // The arguments after the descriptor are exclusive and wait: false, false tries for a shared
  // lock and returns at once.
  ASSERT_EQ(fs.Lock(holder, false, false), 0);
  EXPECT_EQ(fs.Lock(asker, false, false), 0) << "shared locks go together";
  errno = 0;
  // The asker holds a shared lock itself by now; what refuses the exclusive one is the holder's.
  EXPECT_EQ(fs.Lock(asker, true, false), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(fs.Lock(asker, true, true), -1) << "a wait nobody ends fails instead of hanging";
  EXPECT_EQ(errno, EDEADLK);

  int waits = 0;
  // The hook runs when a wait meets a conflict and stands in for another program. Closing the
  // holder drops its lock, so the wait succeeds after one call of the hook.
  fs.SetLockWaitHook([&] {
    ++waits;
    fs.Close(holder);
  });
  EXPECT_EQ(fs.Lock(asker, true, true), 0);
  EXPECT_EQ(waits, 1);
  int late = fs.Open("lock", O_RDWR, 0);
  // The asker's lock is exclusive now, so even a shared one is refused to another descriptor.
  EXPECT_EQ(fs.Lock(late, false, false), -1);
  fs.Restart();
  // The restart closed the old descriptors too, so the file has to be opened again before it can
  // be locked.
  late = fs.Open("lock", O_RDWR, 0);
  EXPECT_EQ(fs.Lock(late, true, false), 0) << "a restart releases every lock";
}

}  // namespace
}  // namespace orbilex
