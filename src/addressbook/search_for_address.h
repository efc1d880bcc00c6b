#pragma once
// Search: shows, one at a time, every entry of a category whose description
// contains the typed text, letter case counting.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

// The blue prompt bar of rows 8 to 11 with its shadow.
extern const ScreenImage SearchPromptScreen;
// The framed results screen, titled for E-Mail; the others write over it.
extern const ScreenImage SearchResultsScreen;

void SearchForAddress(Category category);

}  // namespace orbilex
