#include "exchange/sync_plan.h"

#include <unordered_map>
#include <unordered_set>

namespace orbilex {
namespace {

using Key = std::string;

Key KeyOf(const AddressRecord& record) {
  return Key(reinterpret_cast<const char*>(record.Stored().data()), kRecordSize);
}

// What is known of one entry on both sides.
struct EntryFacts {
  bool inBook = false;
  bool givenBefore = false;             // by a card of the last sync
  bool givenNow = false;                // by any card there is now
  const CardNow* freshGiver = nullptr;  // the first added or changed card that gives it
};

}  // namespace

SyncPlan PlanSync(std::span<const SyncedCard> previous, std::span<const CardNow> cards,
                  std::span<const AddressRecord> book) {
  std::unordered_map<Key, EntryFacts> facts;
  for (const AddressRecord& entry : book) facts[KeyOf(entry)].inBook = true;
  for (const SyncedCard& card : previous)
    for (const AddressRecord& entry : card.entries) facts[KeyOf(entry)].givenBefore = true;
  for (const CardNow& card : cards)
    for (const AddressRecord& entry : card.entries) {
      EntryFacts& fact = facts[KeyOf(entry)];
      fact.givenNow = true;
      const bool fresh = card.kind == CardNow::Kind::Changed || card.kind == CardNow::Kind::Added;
      if (fresh && fact.freshGiver == nullptr) fact.freshGiver = &card;
    }

  SyncPlan plan;
  // The cards' new entries, in the order of the cards.
  std::unordered_set<Key> added;
  for (const CardNow& card : cards)
    for (const AddressRecord& entry : card.entries) {
      const Key key = KeyOf(entry);
      const EntryFacts& fact = facts[key];
      if (fact.freshGiver != &card || fact.inBook || !added.insert(key).second) continue;
      plan.bookAdditions.push_back({entry, card.name, fact.givenBefore && card.kind == CardNow::Kind::Changed});
    }

  // The book's entries that no card gives any more, and those that are new
  // in the book.
  std::unordered_set<Key> seen;
  // An entry's card of the last sync that is still there, and so changed.
  std::unordered_map<Key, std::string> changedCardOf;
  std::unordered_map<std::string, const CardNow*> cardNamed;
  for (const CardNow& card : cards) cardNamed[card.name] = &card;
  for (const SyncedCard& card : previous) {
    if (cardNamed.count(card.name) == 0) continue;
    for (const AddressRecord& entry : card.entries) changedCardOf.emplace(KeyOf(entry), card.name);
  }
  for (const AddressRecord& entry : book) {
    const Key key = KeyOf(entry);
    if (!seen.insert(key).second) continue;
    const EntryFacts& fact = facts[key];
    if (fact.givenBefore && !fact.givenNow) {
      auto changed = changedCardOf.find(key);
      plan.bookRemovals.push_back({entry, changed == changedCardOf.end() ? std::string() : changed->second});
    } else if (!fact.givenBefore && !fact.givenNow) {
      plan.newCards.push_back(entry);
    }
  }

  // The entries deleted in the book leave the unchanged cards that give
  // them, unless a change on the cards' side keeps them.
  std::unordered_map<const CardNow*, std::vector<AddressRecord>> removals;
  for (const CardNow& card : cards) {
    if (card.kind != CardNow::Kind::Same) continue;
    for (const AddressRecord& entry : card.entries) {
      const EntryFacts& fact = facts[KeyOf(entry)];
      if (!fact.inBook && fact.givenBefore && fact.freshGiver == nullptr) removals[&card].push_back(entry);
    }
  }
  for (const CardNow& card : cards)
    if (auto found = removals.find(&card); found != removals.end())
      plan.cardRemovals.push_back({card.name, std::move(found->second)});
  return plan;
}

}  // namespace orbilex
