// The plan of a sync: each kind of change on either side carried to the
// other, and where both sides changed the same card, nothing lost.
#include "exchange/sync_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbilex {
namespace {

// An entry named by one letter: "a" is a@example.org, described "A".
AddressRecord Entry(char name) {
  // Taking 32 from a lower-case ASCII letter gives its capital, 97 to 65 for "a", so the names in
  // the cases must be lower-case letters.
  return AddressRecord::Make(std::string(1, name) + "@example.org", std::string(1, static_cast<char>(name - 32)));
}

// The order and any repeats are kept: "aa" gives two equal entries, which the case of the twins
// needs.
std::vector<AddressRecord> Entries(std::string_view names) {
  std::vector<AddressRecord> entries;
  for (char name : names) entries.push_back(Entry(name));
  return entries;
}

// Undoes Entry, whose addresses begin with the letter that names them.
char NameOf(const AddressRecord& entry) { return entry.Address().front(); }

// A card as the last sync left it, with the entries it gave then.
struct Before {
  std::string card;
  std::string entries;
};
// The same card as it is found now. A card missing from this list but present in the other has
// been removed from the vdir.
struct Now {
  std::string card;
  CardNow::Kind kind;
  std::string entries;
};

struct Case {
  std::string what;
  std::vector<Before> before;
  std::vector<Now> now;
  std::string book;
  // The plan, one line per change: "book + a from c", "book + a from c
  // (deleted in the book)", "book - a (card deleted)", "book - a (c
  // changed)", "new card a", "c - ab".
  std::vector<std::string> plan;
};

// The lines come in a fixed order: additions to the book, removals from it, new cards, then
// removals from cards. An expected plan has to be written in that order, and within one kind in
// the order of the plan itself.
std::vector<std::string> Described(const SyncPlan& plan) {
  std::vector<std::string> lines;
  for (const SyncPlan::BookAddition& addition : plan.bookAdditions)
    lines.push_back(std::string("book + ") + NameOf(addition.entry) + " from " + addition.card +
                    (addition.deletedInBook ? " (deleted in the book)" : ""));
  // A removal without a card name is one whose card is gone; a name means that the card is still
  // there but gives the entry no more.
  for (const SyncPlan::BookRemoval& removal : plan.bookRemovals)
    lines.push_back(std::string("book - ") + NameOf(removal.entry) +
                    (removal.card.empty() ? " (card deleted)" : " (" + removal.card + " changed)"));
  for (const AddressRecord& entry : plan.newCards) lines.push_back(std::string("new card ") + NameOf(entry));
  for (const SyncPlan::CardRemoval& removal : plan.cardRemovals) {
    std::string names;
    for (const AddressRecord& entry : removal.entries) names += NameOf(entry);
    lines.push_back(removal.card + " - " + names);
  }
  return lines;
}

// The fields of a synced card that the cases do not name have the same values throughout, so plans
// differ only by cards, kinds, entries and book.
SyncPlan Plan(const Case& test) {
  std::vector<SyncedCard> before;
  for (const Before& card : test.before) before.push_back({card.card, {}, true, false, {}, Entries(card.entries)});
  std::vector<CardNow> now;
  for (const Now& card : test.now) now.push_back({card.card, card.kind, Entries(card.entries)});
  return PlanSync(before, now, Entries(test.book));
}

using Kind = CardNow::Kind;

TEST(SyncPlanTest, CarriesEachKindOfChangeToTheOtherSide) {
  // An entry leaves the book only when no card gives it any longer: with "ab" and "b" before and
  // only the second card left, "a" goes and "b" stays. The other way, an entry deleted in the book
  // leaves each unchanged card that gives it, hence both "c - b" and "d - b". A held card is taken
  // at its earlier word, so "a" gets no new card and yet is not removed from that card.
  const std::vector<Case> cases = {
      {"nothing changed", {{"c", "ab"}}, {{"c", Kind::Same, "ab"}}, "ab", {}},
      {"a first sync: cards and book meet, the same entry matched",
       {},
       {{"c", Kind::Added, "ab"}, {"d", Kind::Added, "c"}},
       "bz",
       {"book + a from c", "book + c from d", "new card z"}},
      {"a card added in the vdir", {{"c", "a"}}, {{"c", Kind::Same, "a"}, {"d", Kind::Added, "bc"}}, "a",
       {"book + b from d", "book + c from d"}},
      {"a card removed from the vdir", {{"c", "a"}, {"d", "bc"}}, {{"c", Kind::Same, "a"}}, "abc",
       {"book - b (card deleted)", "book - c (card deleted)"}},
      {"a card removed whose entry another card still gives", {{"c", "ab"}, {"d", "b"}}, {{"d", Kind::Same, "b"}},
       "ab", {"book - a (card deleted)"}},
      {"a card changed: an EMAIL added, one removed", {{"c", "ab"}}, {{"c", Kind::Changed, "bc"}}, "ab",
       {"book + c from c", "book - a (c changed)"}},
      {"an entry added in the book", {{"c", "a"}}, {{"c", Kind::Same, "a"}}, "ba", {"new card b"}},
      {"an entry deleted in the book", {{"c", "ab"}, {"d", "b"}}, {{"c", Kind::Same, "ab"}, {"d", Kind::Same, "b"}},
       "a", {"c - b", "d - b"}},
      {"a card that cannot be read now stands for what it gave", {{"c", "ab"}}, {{"c", Kind::Held, "ab"}}, "b", {}},
      {"a card refused from the first stands for nothing", {}, {{"c", Kind::Held, ""}}, "a", {"new card a"}},
      {"twin entries in the book get one card", {}, {}, "aa", {"new card a"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(Described(Plan(test)), test.plan);
  }
}

TEST(SyncPlanTest, WhereBothSidesChangedNothingIsLost) {
  // A deletion in the book gives way to a card that was changed or added and still gives the
  // entry, but not to an unchanged one. With "ab" before, "abx" now and only "b" in the book, "a"
  // comes back and "x" is added. An unchanged card beside it then keeps the entry too, so no line
  // takes "a" from "d". If no card gives the entry now, both sides agree and the plan is empty.
  const std::vector<Case> cases = {
      {"deleted in the book, the card changed: the entry comes back",
       {{"c", "ab"}},
       {{"c", Kind::Changed, "abx"}},
       "b",
       {"book + a from c (deleted in the book)", "book + x from c"}},
      {"deleted in the book, given by a changed card and an unchanged one: kept in both",
       {{"c", "a"}, {"d", "a"}},
       {{"c", Kind::Changed, "ay"}, {"d", Kind::Same, "a"}},
       "",
       {"book + a from c (deleted in the book)", "book + y from c"}},
      {"deleted in the book, and in a new card: the addition is kept", {{"c", "a"}},
       {{"c", Kind::Same, "a"}, {"n", Kind::Added, "a"}}, "", {"book + a from n"}},
      {"deleted in the book and its card removed: gone on both sides", {{"c", "a"}}, {}, "", {}},
      {"deleted in the book, its card changed to drop it too: gone", {{"c", "ab"}}, {{"c", Kind::Changed, "b"}}, "b",
       {}},
      {"added in the book and in a card alike: matched, not doubled", {}, {{"c", Kind::Added, "a"}}, "a", {}},
      {"added in the book while the card that gave it was removed: the addition keeps a card",
       {{"c", "b"}},
       {},
       "ab",
       {"book - b (card deleted)", "new card a"}},
      {"deleted in the book, its card held: neither side is touched", {{"c", "a"}}, {{"c", Kind::Held, "a"}}, "", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The whole plan is compared, so a change too many fails as surely as a missing one.
    EXPECT_EQ(Described(Plan(test)), test.plan);
  }
}

}  // namespace
}  // namespace orbilex
