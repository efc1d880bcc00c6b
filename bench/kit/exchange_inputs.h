#pragma once
// The input files of the exchange benchmarks: vCard files that the program
// and its peers both read, and TSV lists of links.
#include <string>

namespace orbilex::bench {

// Writes that many vCard 3.0 cards, each with VERSION, FN, N and one EMAIL,
// every address its own (CR LF line ends, as vCard has them).
void WriteCardsFile(const std::string& name, long cards);

// Writes that many TSV lines, each a WWW link of its own, a TAB and a
// description of typical length (the entries of bench_files.h's data files).
void WriteLinksFile(const std::string& name, long entries);

// How many cards the vCard file holds: its lines that begin a card, in any
// letter case.
long CountCards(const std::string& name);

}  // namespace orbilex::bench
