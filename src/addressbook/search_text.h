#pragma once
// The test Search applies to every description: does the search text occur
// in it, code by code, with no folding and no trimming. An empty text occurs
// nowhere. It runs once for every record of a search, so it is inline and
// passes over most descriptions with a look at many places at a time: at
// each place, are the text's two rarest codes where they belong? Only a
// place that passes is compared in full. The look takes sixteen places at a
// time: a look at thirty-two, where the processor has it, took longer for
// descriptions of at most 70 codes (measured with the benchmark's texts).
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/address_file.h"

namespace orbilex {

namespace search_text_detail {

// How often a code is met in descriptions, roughly (English text: the
// letters by their frequency, a capital some thirty times rarer than its
// small letter, blanks most of all).
constexpr int Frequency(unsigned char code) {
  constexpr int kSmall[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2, 8, 40, 24,
                              67, 75, 19, 1,  60, 63,  91, 28, 10, 24, 2, 20, 1};
  if (code == ' ') return 180;
  if (code >= 'a' && code <= 'z') return kSmall[code - 'a'];
  if (code >= 'A' && code <= 'Z') return kSmall[code - 'A'] / 32;
  if (code >= '0' && code <= '9') return 20;
  if (code == '.' || code == ',') return 10;
  if (code == '-' || code == '/' || code == ':') return 4;
  return 0;
}

// Whether the text is at one of the places marked (bit k: place base + k).
inline bool AtAnyPlace(const char* field, std::ptrdiff_t base, unsigned places, const std::string& text) {
  for (; places != 0; places &= places - 1) {
    const std::ptrdiff_t place = base + __builtin_ctz(places);
    if (std::memcmp(field + place, text.data(), text.size()) == 0) return true;
  }
  return false;
}

}  // namespace search_text_detail

class SearchText {
 public:
  explicit SearchText(std::string_view text) : text_(text) {
    // The two rarest codes, the first of them leftmost; one code looks at
    // itself twice.
    for (std::size_t i = 1; i < text_.size(); ++i)
      if (FrequencyAt(i) < FrequencyAt(first_)) first_ = i;
    second_ = first_;
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (i != first_ && (second_ == first_ || FrequencyAt(i) < FrequencyAt(second_))) second_ = i;
    if (second_ < first_) std::swap(first_, second_);
#if defined(__SSE2__)
    if (!text_.empty()) {
      firstCodes_ = _mm_set1_epi8(text_[first_]);
      secondCodes_ = _mm_set1_epi8(text_[second_]);
    }
#endif
  }

  bool OccursIn(RecordView record) const;

 private:
  int FrequencyAt(std::size_t i) const { return search_text_detail::Frequency(static_cast<unsigned char>(text_[i])); }

  std::string text_;
  std::size_t first_ = 0, second_ = 0;  // places in the text of its two rarest codes
#if defined(__SSE2__)
  // Those codes in each of sixteen places.
  __m128i firstCodes_{}, secondCodes_{};
#endif
};

inline bool SearchText::OccursIn(RecordView record) const {
  const std::size_t size = text_.size();
  if (size == 0) return false;
  const std::string_view description = record.Description();
  if (size > description.size()) return false;
  const char* field = description.data();
  // The last place the text can start at.
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(description.size() - size);
#if defined(__SSE2__)
  // Sixteen places at a time, from the last place down; the first piece may
  // reach back up to 15 bytes before the description (into the address
  // field and the length byte), places there masked.
  static_assert(kDescriptionAt + 1 >= 15);
  for (std::ptrdiff_t at = last - 15;; at -= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at + first_));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at + second_));
    unsigned places = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstCodes_), _mm_cmpeq_epi8(b, secondCodes_))));
    if (at <= 0) places &= 0xFFFFu << -at;
    if (places != 0 && search_text_detail::AtAnyPlace(field, at, places, text_)) return true;
    if (at <= 0) return false;
  }
#else
  return description.find(text_) != std::string_view::npos;
#endif
}

}  // namespace orbilex
