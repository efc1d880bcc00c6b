#pragma once
// The test Search applies to every description: does the search text occur
// in it, code by code, with no folding and no trimming. An empty text occurs
// nowhere. It runs once for every record of a search, so it is inline and
// passes over most descriptions with a look at sixteen places at a time.
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/address_file.h"

namespace orbilex {

class SearchText {
 public:
  explicit SearchText(std::string_view text) : text_(text) {
#if defined(__SSE2__)
    if (!text_.empty()) {
      first_ = _mm_set1_epi8(text_.front());
      last_ = _mm_set1_epi8(text_.back());
    }
#endif
  }

  bool OccursIn(RecordView record) const;

 private:
  std::string text_;
#if defined(__SSE2__)
  // The text's first and last code in each of sixteen places.
  __m128i first_{}, last_{};
#endif
};

inline bool SearchText::OccursIn(RecordView record) const {
  const std::size_t size = text_.size();
  if (size == 0) return false;
  const std::string_view description = record.Description();
  if (size > description.size()) return false;
#if defined(__SSE2__)
  // A quick look first, sixteen starting places at a time, from the last
  // place down: a place can hold the text only if both the text's first
  // and its last code are where they belong. The pieces end at the
  // description's end, so the first may reach back up to 15 bytes into the
  // record's bytes before it (the address field and the length byte);
  // places there are masked off. Only a description with a place that
  // passes is searched in full.
  static_assert(kDescriptionAt + 1 >= 15);
  const char* field = description.data();
  unsigned passed = 0;
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(description.size() - size) - 15;; at -= 16) {
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at + size - 1));
    const unsigned places = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first_), _mm_cmpeq_epi8(ends, last_))));
    if (at <= 0) {
      passed |= places & (0xFFFFu << -at);
      break;
    }
    passed |= places;
  }
  if (passed == 0) return false;
#endif
  return description.find(text_) != std::string_view::npos;
}

}  // namespace orbilex
