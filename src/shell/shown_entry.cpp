#include "shell/shown_entry.h"

#include <algorithm>

#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

// The text, clipped, after what shown holds.
void PutClipped(std::string& shown, std::u32string_view text, std::size_t length) {
  length = std::max(length, text.size());
  const std::u32string_view clipped = text.substr(0, kShownLength);
  // An ASCII character is its byte, as nearly every one of an address is.
  std::size_t ascii = 0;
  while (ascii < clipped.size() && clipped[ascii] < 0x80) ++ascii;
  const std::size_t at = shown.size();
  shown.resize(at + ascii);
  for (std::size_t i = 0; i < ascii; ++i) shown[at + i] = static_cast<char>(clipped[i]);
  for (char32_t character : clipped.substr(ascii)) AppendUtf8(shown, character);
  if (length > kShownLength) shown += "... (" + std::to_string(length) + " characters)";
}

}  // namespace

void PutShown(std::string& shown, const ReadEntry& entry) {
  shown.clear();
  if (!entry.address.empty()) return PutClipped(shown, entry.address, entry.addressLength);
  shown += '"';
  PutClipped(shown, entry.description, entry.descriptionLength);
  shown += '"';
}

}  // namespace orbilex
