/*
 * Finds the menu pointer on alternate rows, 8 for item 1 to 18 for item 6.
 */
#include "testkit/menu_probe.h"

namespace orbilex::testkit {

int PointerItem(const ScreenImage& cells) {
  int found = 0;
  for (int item = 1; item <= 6; ++item)
    if (cells.CodeAt(28, 6 + 2 * item) == 16) found = found == 0 ? item : -1;
  return found;
}

}  // namespace orbilex::testkit
