#pragma once
// The vdir of the sync benchmark (a directory of vCard files, one card a
// file, as vdirsyncer's filesystem storage keeps them) and the least work a
// sync of it can do: list it and stat each file, or read each file once.
#include <string>

namespace orbilex::bench {

// Writes that many card files into the directory (made when missing), one
// vCard 4.0 a file as a CardDAV server's cards come through vdirsyncer:
// VERSION, UID, FN, N, EMAIL and TEL, every address its own, each file
// named after its card's UID with ".vcf". Their modification times are a
// day back, as of cards that have not changed lately.
void WriteVdir(const std::string& directory, long cards);

// Lists the directory and stats each of its entries, as a sync that finds
// nothing changed must at the least; returns how many it stat'ed.
long ListAndStat(const std::string& directory);

// Reads each file of the directory once, whole, in 64 KiB blocks; returns
// the bytes read.
long long ReadEveryFile(const std::string& directory);

// How many files of the directory are named *.vcf.
long CountCardFiles(const std::string& directory);

}  // namespace orbilex::bench
