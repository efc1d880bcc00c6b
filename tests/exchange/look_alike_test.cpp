// The look-alikes of import --approximate: the table's for what the screen
// must show as the file means it, the C library's transliteration for the
// rest, and none where neither has one.
#include "exchange/look_alike.h"

#include <gtest/gtest.h>

namespace orbilex {
namespace {

TEST(LookAlikeTest, GivesTheNearestCharactersCodePage437Has) {
  const std::pair<char32_t, std::optional<std::string>> cases[] = {
      {U'\u2014', "-"},      {U'\u2013', "-"},      {U'\u2018', "'"},     {U'\u2019', "'"},
      {U'\u201C', "\""},     {U'\u201D', "\""},     {U'\u2026', "..."},
      {U'\u2022', "\xF9"},   // the bullet operator, not the bell
      {U'\u266A', "\x0E"},   // the note of code 13 as the other note
      {U'\u25D9', "\x09"},   // the picture of the line end as the circle
      {U'\n', " "},          {U'\r', " "},
      {U'\u20AC', "EUR"},    {U'\uFB01', "fi"},     {U'\u0152', "OE"},    {U'\u2122', "(TM)"},
      {U'\u2603', std::nullopt},  // a snowman has none
      {U'\U0001F600', std::nullopt},
  };
  for (const auto& [character, lookAlike] : cases)
    EXPECT_EQ(LookAlike(character), lookAlike) << static_cast<unsigned>(character);
}

}  // namespace
}  // namespace orbilex
