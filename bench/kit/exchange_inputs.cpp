/*
 * Generates the vCard and TSV inputs from the entry number alone, so equal counts give identical
 * files, and counts the cards in a vCard file. Both writers go through Create and Finish, which
 * throw when the file cannot be made or written.
 */
#include "kit/exchange_inputs.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "kit/bench_files.h"
#include "support/ascii_case.h"

namespace orbilex::bench {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File Create(const std::string& name) {
  File file(std::fopen(name.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot create " + name);
  return file;
}

void Finish(File& file, const std::string& name) {
  // Output is buffered, so a full disk may show only at the flush; ferror also remembers an
  // earlier failed fprintf. The closing by unique_ptr discards its result, so the check has to
  // come before it.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw std::runtime_error("cannot write " + name);
}

constexpr std::string_view kGivenNames[] = {"Ada",  "Brian", "Carla", "Dmitri", "Elena", "Farid", "Greta",
                                            "Hiro", "Ines",  "Jonas", "Kemal",  "Lena",  "Marta", "Nils"};
constexpr std::string_view kFamilyNames[] = {"Andersen", "Baker",  "Costa",  "Dubois", "Eriksson", "Fischer",
                                             "Garcia",   "Hughes", "Ivanov", "Jensen", "Kowalski", "Larsen",
                                             "Moreau",   "Novak",  "Okafor"};

}  // namespace

void WriteCardsFile(const std::string& name, long cards) {
  File file = Create(name);
  for (long i = 0; i < cards; ++i) {
    const std::string_view given = kGivenNames[i % std::size(kGivenNames)];
    // The family name moves on after each round of 14 given names: card 17 is Dmitri Baker. Names
    // repeat after 14 * 15 = 210 cards, and the number in the address keeps the addresses apart.
    const std::string_view family = kFamilyNames[(i / std::size(kGivenNames)) % std::size(kFamilyNames)];
    const int g = static_cast<int>(given.size()), f = static_cast<int>(family.size());
    std::fprintf(file.get(),
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%.*s %.*s\r\nN:%.*s;%.*s;;;\r\n"
                 "EMAIL:%.*s.%.*s.%07ld@mail.example.org\r\nEND:VCARD\r\n",
                 g, given.data(), f, family.data(), f, family.data(), g, given.data(), g, given.data(), f,
                 family.data(), i);
  }
  Finish(file, name);
}

void WriteLinksFile(const std::string& name, long entries) {
  File file = Create(name);
  for (long i = 0; i < entries; ++i)
    std::fprintf(file.get(), "http://www.site%07ld.example.org/\tBenchmark entry %07ld, a typical description\n", i,
                 i);
  Finish(file, name);
}

long CountCards(const std::string& name) {
  const std::string bytes = FileBytes(name);
  long cards = 0;
  for (std::size_t line = 0; line < bytes.size();) {
    std::size_t end = bytes.find('\n', line);
    // A last line without a line feed still counts; end + 1 then lies past the size and ends the
    // loop.
    if (end == std::string::npos) end = bytes.size();
    cards += StartsWithIgnoringAsciiCase(std::string_view(bytes.data() + line, end - line), "BEGIN:VCARD");
    line = end + 1;
  }
  return cards;
}

}  // namespace orbilex::bench
