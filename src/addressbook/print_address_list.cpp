#include "addressbook/print_address_list.h"

namespace orbilex {

void PrintAddressList(Category) {}

}  // namespace orbilex
