// Terminal input of arbitrary bytes, fed to the key decoder in chunks with
// arbitrary pauses. Rules checked: the decoder never waits longer than the
// escape wait, has nothing left once a full wait has passed, never delivers
// the all-zero report of Ctrl-Break, delivers nothing of a paste but
// printable characters, and decodes the same keys, pasted or not, however
// the bytes were cut into reads, when no time passes between the reads; in
// UTF-8 and in the single- and multi-byte sets of other locales.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_sequences.h"
#include "fuzz_check.h"

namespace orbilex {
namespace {

std::vector<KeyStroke> TakeAll(KeyDecoder& decoder) {
  std::vector<KeyStroke> keys;
  while (std::optional<KeyStroke> key = decoder.Take()) {
    FUZZ_CHECK(key->character != 0 || key->scan != 0);
    if (key->pasted) FUZZ_CHECK(key->character >= 32 && key->character != 127 && key->scan == 0);
    keys.push_back(*key);
  }
  return keys;
}

bool Same(const std::vector<KeyStroke>& a, const std::vector<KeyStroke>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].character != b[i].character || a[i].scan != b[i].scan || a[i].pasted != b[i].pasted) return false;
  return true;
}

void Settle(KeyDecoder& decoder, std::vector<KeyStroke>& keys) {
  decoder.Elapse(KeyDecoder::kEscapeWait);
  FUZZ_CHECK(!decoder.WaitLeft().has_value());
  for (const KeyStroke& key : TakeAll(decoder)) keys.push_back(key);
}

}  // namespace
}  // namespace orbilex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbilex;
  using std::chrono::milliseconds;
  static const std::vector<KeySequence> sequences = CommonKeySequences();
  static const TerminalCharset charsets[] = {TerminalCharset(), TerminalCharset::Named("ISO-8859-1"),
                                             TerminalCharset::Named("GB18030"), TerminalCharset::Named("EUC-JP")};
  if (size < 2) return 0;
  // The first byte's top bits choose the terminal's character set.
  const TerminalCharset& charset = charsets[data[0] >> 6];
  // The first byte cuts the rest into reads: each read takes its length
  // from the low bits of its first byte, and its top bit asks for a pause.
  std::vector<std::string> reads;
  std::vector<int> pauses;
  std::string all;
  for (std::size_t at = 1; at < size;) {
    std::size_t length = data[at] % 8 + 1;
    int pause = (data[at] & 0x80) ? (data[0] % 60) : 0;
    ++at;
    std::string read(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
    at += read.size();
    reads.push_back(read);
    pauses.push_back(pause);
    all += read;
  }

  KeyDecoder whole(sequences, charset);
  whole.Feed(all);
  std::vector<KeyStroke> wholeKeys = TakeAll(whole);
  Settle(whole, wholeKeys);

  KeyDecoder cut(sequences, charset), paused(sequences, charset);
  std::vector<KeyStroke> cutKeys, pausedKeys;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    cut.Feed(reads[i]);
    for (const KeyStroke& key : TakeAll(cut)) cutKeys.push_back(key);
    paused.Feed(reads[i]);
    if (pauses[i] > 0) paused.Elapse(milliseconds(pauses[i]));
    if (std::optional<milliseconds> left = paused.WaitLeft()) FUZZ_CHECK(*left >= milliseconds(0) && *left <= KeyDecoder::kEscapeWait);
    for (const KeyStroke& key : TakeAll(paused)) pausedKeys.push_back(key);
  }
  Settle(cut, cutKeys);
  Settle(paused, pausedKeys);
  FUZZ_CHECK(Same(cutKeys, wholeKeys));
  paused.Reset();
  FUZZ_CHECK(!paused.Take().has_value() && !paused.WaitLeft().has_value());
  return 0;
}
