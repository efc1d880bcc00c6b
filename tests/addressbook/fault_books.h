#pragma once
// The four address books on the in-memory fault file system: put in place
// from entries, read back, and what a restarted program finds checked
// against what was stored before.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/category_table.h"
#include "testkit/headless_backend.h"
#include "testkit/data_file_fixture.h"
#include "testkit/fault_file_system.h"

namespace orbilex::testkit {

// The entries of each category, in the order of Category.
using Books = std::array<std::vector<Entry>, 4>;

// Writes the data file of every category with entries; durable at once.
void PutBooks(FaultFileSystem& fs, const Books& books);
// The entries of a file of whole records; nothing when it is absent.
std::optional<std::vector<Entry>> EntriesIn(const FaultFileSystem& fs, const std::string& name);

// A text screen on a fresh scripted keyboard that answers every wait with
// a space, noting the message of a MessageBox on the screen at that wait;
// it stays alive until the next call.
HeadlessBackend& FreshScreen(int keys = 8);
// The messages noted since the last FreshScreen or AnsweringScreen.
const std::vector<std::string>& BoxMessagesSeen();

// A text screen on a keyboard that dismisses every MessageBox, the
// NoDataScreen and every page or hit of a list with a space, and types the
// keys given at any other wait (then spaces), noting the messages and what
// View and Search list; it stays alive until the next call.
void AnsweringScreen(std::string_view keys);
// The addresses (with the prefix shown) that View listed or Search found
// since the last AnsweringScreen, in order, each once.
const std::vector<std::string>& AddressesListed();

// The addresses in a report file's text, in order.
std::vector<std::string> AddressesReported(const std::string& report);

// Runs the start-up recovery of a restarted program; its exit code when it
// stopped the program, nothing when it ran through.
std::optional<int> RecoverAsAtStartUp();

// What is wrong with the files, empty when nothing is: every category holds
// exactly its entries from before, except that the changed one may hold
// any of the allowed results; a category without entries has no data file;
// no scratch file, owner marker or kept copy is left.
std::string CheckBooks(const FaultFileSystem& fs, const Books& before, Category changed,
                       const std::vector<std::vector<Entry>>& allowed);

}  // namespace orbilex::testkit
