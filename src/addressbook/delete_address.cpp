#include "addressbook/delete_address.h"

namespace orbilex {

void DeleteAddress(Category) {}

}  // namespace orbilex
