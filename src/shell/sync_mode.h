#pragma once
// orbilex [-C DIR] sync [--dry-run] [--approximate] VDIR: the E-Mail book
// and VDIR, a vdir (one vCard a file, named *.vcf, as vdirsyncer's
// filesystem storage keeps them), brought in step both ways. What each card
// file gave at the last sync is kept in ORBLEX.SYN (records/sync_state);
// a change made on either side since then is carried to the other, and
// where both sides changed the same card nothing is lost: a deletion never
// beats a change, an addition is always kept.
//
// What it says, on standard error, one line per change, then the counts
// (NAME is a card file's name in VDIR, ADDRESS an entry's address); the
// refusals and the cards left for the next sync come first, then the
// changes of the cards, then those of the book:
//
//   orbilex: sync: added ADDRESS from NAME
//   orbilex: sync: added ADDRESS from NAME (deleted in the book, but the card changed)
//   orbilex: sync: removed ADDRESS (card deleted)
//   orbilex: sync: removed ADDRESS (card changed: NAME)
//   orbilex: sync: new card NAME for ADDRESS
//   orbilex: sync: removed ADDRESS from NAME
//   orbilex: sync: deleted card NAME (its last address, ADDRESS, was deleted)
//   orbilex: sync: NAME:LINE: refused, REASONS: ADDRESS           (as import says it)
//   orbilex: sync: NAME:LINE[:COLUMN]: not a vcard file: WHY; nothing is taken from it
//   orbilex: sync: NAME changed while it was read: left for the next sync
//   orbilex: sync: NAME changed since it was read: left for the next sync
//   orbilex: sync: the book: A added, R removed; the cards: N new, C changed, D deleted; F refused
//
// With --dry-run every line says "sync --dry-run:" in place of "sync:",
// the last one ends in "; nothing was changed", and no file is touched.
// A card refused is reported (and counted) once, and again only once it
// changed. Other messages:
//
//   orbilex: sync: ADDRESS: refused, a card of it reads back as another entry: it stays in the book without a card
//   orbilex: sync: ORBLEX.SYN is not a whole sync state of this program: nothing is synced (move it away, and the next sync is a first one)
//       (exit status 100)
//   orbilex: sync: ORBLEX.SYN is the state of a sync with OTHER, not VDIR: nothing is synced (move it away, and the next sync is a first one)
//       (exit status 2; OTHER and VDIR absolute paths)
//
// A failed file call is said as every mode says it, with the path as the
// call named it (VDIR/NAME for a card, VDIR itself for a vdir that cannot
// be listed): "orbilex: PATH: REASON (runtime error NNN at SSSS:OOOO)",
// exit status NNN.
//
// Exit status: 0 when the two sides are in step, 1 when a card or an
// entry was refused, 2 for a wrong command line, and a failed file call
// the full-screen program's failure code, the file and the reason named.
#include "shell/command_line.h"

namespace orbilex {

int RunSync(const CommandLine& command, const CommandStreams& streams);

}  // namespace orbilex
