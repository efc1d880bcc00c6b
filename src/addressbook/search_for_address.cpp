#include "addressbook/search_for_address.h"

namespace orbilex {

void SearchForAddress(Category) {}

}  // namespace orbilex
