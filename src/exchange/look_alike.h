#pragma once
// The nearest look-alike that an entry can store for a character that code
// page 437 lacks, or has only as a code the screen acts on or the Add form
// cannot take (import --approximate): dashes as "-", curly quotes as
// straight ones, "…" as "...", the bullet as the bullet operator "∙", the
// note ♪ as ♫, a line end as a space, and for the rest what the C
// library's transliteration gives ("€" as "EUR", "ﬁ" as "fi").
#include <optional>
#include <string>

namespace orbilex {

// The stored bytes of the look-alike; nothing when there is none.
std::optional<std::string> LookAlike(char32_t character);

}  // namespace orbilex
