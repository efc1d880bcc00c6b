#include "addressbook/add_address.h"

namespace orbilex {

void AddAddress(Category) {}

}  // namespace orbilex
