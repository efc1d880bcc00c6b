#pragma once
#include "addressbook/category_table.h"

namespace orbilex {

void ViewAddressList(Category category);

}  // namespace orbilex
