#include "addressbook/view_address_list.h"

namespace orbilex {

void ViewAddressList(Category) {}

}  // namespace orbilex
