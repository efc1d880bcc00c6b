#include "exchange/sync_plan.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace orbilex {
namespace {

// An entry's stored bytes, where the record lies: the records outlive the
// plan's table.
using Key = std::string_view;

// Equal keys have equal texts: the hash reads the texts alone, not the
// whole record with its padding.
struct KeyHash {
  std::size_t operator()(Key key) const {
    const RecordView record(reinterpret_cast<const std::uint8_t*>(key.data()));
    const std::hash<std::string_view> hash;
    return hash(record.Address()) * 31 + hash(record.Description());
  }
};

// What is known of one entry on both sides.
struct EntryFacts {
  bool inBook = false;
  bool givenBefore = false;             // by a card of the last sync
  bool givenNow = false;                // by any card there is now
  bool added = false;                   // to the book by this plan
  bool seenInBook = false;              // met in the book already, while the plan is made
  const CardNow* freshGiver = nullptr;  // the first added or changed card that gives it
  // The first card of the last sync that gives it and is still there (and
  // so changed, if it gives it no more).
  const SyncedCard* keptGiver = nullptr;
};

// Whether a card of that name is there now: the cards in the order of
// their names, as a sync gives them, are searched as they are.
class CardNames {
 public:
  explicit CardNames(std::span<const CardNow> cards) {
    names_.reserve(cards.size());
    for (const CardNow& card : cards) names_.emplace_back(card.name);
    if (!std::is_sorted(names_.begin(), names_.end())) std::sort(names_.begin(), names_.end());
  }
  bool Has(std::string_view name) const { return std::binary_search(names_.begin(), names_.end(), name); }

 private:
  std::vector<std::string_view> names_;
};

}  // namespace

SyncPlan PlanSync(std::span<const SyncedCard> previous, std::span<const CardNow> cards,
                  std::span<const AddressRecord> book) {
  std::size_t mentions = book.size();
  for (const SyncedCard& card : previous) mentions += card.entries.size();
  std::unordered_map<Key, EntryFacts, KeyHash> facts;
  facts.reserve(mentions);
  for (const AddressRecord& entry : book) facts[entry.StoredText()].inBook = true;
  const CardNames there(cards);
  for (const SyncedCard& card : previous) {
    const bool kept = there.Has(card.name);
    for (const AddressRecord& entry : card.entries) {
      EntryFacts& fact = facts[entry.StoredText()];
      fact.givenBefore = true;
      if (kept && fact.keptGiver == nullptr) fact.keptGiver = &card;
    }
  }
  for (const CardNow& card : cards)
    for (const AddressRecord& entry : card.entries) {
      EntryFacts& fact = facts[entry.StoredText()];
      fact.givenNow = true;
      const bool fresh = card.kind == CardNow::Kind::Changed || card.kind == CardNow::Kind::Added;
      if (fresh && fact.freshGiver == nullptr) fact.freshGiver = &card;
    }

  SyncPlan plan;
  // The cards' new entries, in the order of the cards.
  for (const CardNow& card : cards)
    for (const AddressRecord& entry : card.entries) {
      EntryFacts& fact = facts[entry.StoredText()];
      if (fact.freshGiver != &card || fact.inBook || fact.added) continue;
      fact.added = true;
      plan.bookAdditions.push_back({entry, card.name, fact.givenBefore && card.kind == CardNow::Kind::Changed});
    }

  // The book's entries that no card gives any more, and those that are new
  // in the book.
  for (const AddressRecord& entry : book) {
    EntryFacts& fact = facts[entry.StoredText()];
    if (fact.seenInBook) continue;
    fact.seenInBook = true;
    if (fact.givenBefore && !fact.givenNow)
      plan.bookRemovals.push_back({entry, fact.keptGiver == nullptr ? std::string() : fact.keptGiver->name});
    else if (!fact.givenBefore && !fact.givenNow)
      plan.newCards.push_back(entry);
  }

  // The entries deleted in the book leave the unchanged cards that give
  // them, unless a change on the cards' side keeps them.
  for (const CardNow& card : cards) {
    if (card.kind != CardNow::Kind::Same) continue;
    std::vector<AddressRecord> leaving;
    for (const AddressRecord& entry : card.entries) {
      const EntryFacts& fact = facts[entry.StoredText()];
      if (!fact.inBook && fact.givenBefore && fact.freshGiver == nullptr) leaving.push_back(entry);
    }
    if (!leaving.empty()) plan.cardRemovals.push_back({card.name, std::move(leaving)});
  }
  return plan;
}

}  // namespace orbilex
