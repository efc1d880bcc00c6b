// The entries an import may store: each once, found again by its category
// and record whatever the stored record holds past its texts, and an
// input's entries forgotten without a trace when it is refused.
#include "shell/new_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace orbilex {
namespace {

AddressRecord Numbered(int n) { return AddressRecord::Make("site" + std::to_string(n) + ".example/", "Site"); }

// Enough entries that the table grows several times and the scratch file
// holds more than its block in memory.
constexpr int kEntries = 12000;

TEST(NewEntriesTest, EachEntryIsAddedOnceAndFoundAgainWithItsFirstPlace) {
  NewEntries entries;
  for (int n = 0; n < kEntries; ++n) {
    const NewEntries::Added added = entries.Add(NewEntries::Coming(entries, Category::Www, Numbered(n).View()), {1, n + 1});
    ASSERT_FALSE(added.earlier) << n;
    ASSERT_EQ(added.number, static_cast<std::uint32_t>(n));
  }
  // The same record in another category is another entry.
  EXPECT_FALSE(entries.Add(NewEntries::Coming(entries, Category::Ftp, Numbered(7).View()), {2, 1}).earlier);
  for (int n : {0, 1, 4095, 4096, 7000, kEntries - 1}) {
    const NewEntries::Added again = entries.Add(NewEntries::Coming(entries, Category::Www, Numbered(n).View()), {2, 9});
    EXPECT_TRUE(again.earlier) << n;
    EXPECT_EQ(again.number, static_cast<std::uint32_t>(n));
    EXPECT_EQ(again.place.input, 1u);
    EXPECT_EQ(again.place.line, n + 1);
  }
  EXPECT_EQ(entries.Count(), static_cast<std::uint32_t>(kEntries + 1));
  EXPECT_EQ(entries.CountOf(Category::Www), static_cast<std::uint32_t>(kEntries));
  EXPECT_EQ(entries.CountOf(Category::Ftp), 1u);
  // A record of a data file is the entry of the same texts, whatever lies
  // past them in its fields.
  AddressRecord stored = Numbered(42);
  stored.Stored()[kRecordSize - 1] = 'x';
  EXPECT_EQ(entries.Find(Category::Www, stored.View()), std::optional<std::uint32_t>(42));
  EXPECT_EQ(entries.Find(Category::Telnet, stored.View()), std::nullopt);
}

TEST(NewEntriesTest, ForgottenEntriesAreNewAgainAndTheOthersStayFound) {
  NewEntries entries;
  for (int n = 0; n < kEntries; ++n) entries.Add(NewEntries::Coming(entries, Category::Email, Numbered(n).View()), {0, n});
  constexpr int kKept = 2500;
  entries.ForgetFrom(kKept);
  EXPECT_EQ(entries.Count(), static_cast<std::uint32_t>(kKept));
  EXPECT_EQ(entries.CountOf(Category::Email), static_cast<std::uint32_t>(kKept));
  for (int n = 0; n < kEntries; ++n) {
    const NewEntries::Added added = entries.Add(NewEntries::Coming(entries, Category::Email, Numbered(n).View()), {3, n});
    ASSERT_EQ(added.earlier, n < kKept) << n;
    ASSERT_EQ(added.number, static_cast<std::uint32_t>(n)) << n;
    ASSERT_EQ(added.place.input, added.earlier ? 0u : 3u) << n;
  }
  // In order, as they came, each with its record.
  int expected = 0;
  entries.ForEach([&expected](std::uint32_t number, Category category, RecordView record) {
    EXPECT_EQ(number, static_cast<std::uint32_t>(expected));
    EXPECT_EQ(category, Category::Email);
    EXPECT_EQ(record.Address(), Numbered(expected).Address());
    ++expected;
  });
  EXPECT_EQ(expected, kEntries);
}

}  // namespace
}  // namespace orbilex
