#pragma once
// What a sync changes on each side, told from the E-Mail book as it stands,
// the card files as they stand, and what each card gave at the last sync.
// Nothing here touches a file.
//
// The kinds of change, each carried to the other side:
//   - a card added in the vdir: its entries go in front of the book;
//   - a card removed from the vdir: the entries it gave leave the book,
//     unless another card still gives them;
//   - a card changed: the entries it no longer gives leave the book (unless
//     another card still gives them), the new ones go in front;
//   - an entry added in the book: it gets a card of its own;
//   - an entry deleted in the book: its EMAIL leaves each card that gave it.
// Where both sides changed nothing is lost: an entry that a card added or
// changed since the last sync gives is in the book afterwards, deleted in
// the book or not (a deletion never beats a change), and an entry added in
// the book keeps its card whatever happened to the cards.
#include <span>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "records/sync_state.h"

namespace orbilex {

// One card file as this sync found it.
struct CardNow {
  enum class Kind {
    Same,     // as at the last sync; the entries are those it gave then
    Changed,  // other bytes than at the last sync
    Added,    // no card of the last sync
    Held,     // not to be taken or touched this time (changed while it was
              // read, or refused as a whole): it stands for what it gave at
              // the last sync, if anything
  };
  std::string name;
  Kind kind = Kind::Same;
  std::vector<AddressRecord> entries;  // what it gives, each once
};

struct SyncPlan {
  struct BookAddition {
    AddressRecord entry;
    std::string card;             // the card that gives it
    bool deletedInBook = false;   // deleted in the book since, but the card changed
  };
  struct BookRemoval {
    AddressRecord entry;
    std::string card;  // the changed card that no longer gives it; empty: its card was deleted
  };
  struct CardRemoval {
    std::string card;
    std::vector<AddressRecord> entries;  // whose EMAIL leaves the card
  };
  // In front of the book in this order: the cards in the order given, each
  // card's entries in its order.
  std::vector<BookAddition> bookAdditions;
  std::vector<BookRemoval> bookRemovals;  // in the order of the book
  std::vector<AddressRecord> newCards;    // in the order of the book
  std::vector<CardRemoval> cardRemovals;  // in the order of the cards
  bool Empty() const {
    return bookAdditions.empty() && bookRemovals.empty() && newCards.empty() && cardRemovals.empty();
  }
};

// previous: the cards of the last sync (none at a first sync); cards: every
// card file there is now, each once; book: the E-Mail entries, in order.
SyncPlan PlanSync(std::span<const SyncedCard> previous, std::span<const CardNow> cards,
                  std::span<const AddressRecord> book);

}  // namespace orbilex
