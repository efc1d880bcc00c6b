#pragma once
#include "addressbook/category_table.h"

namespace orbilex {

void PrintAddressList(Category category);

}  // namespace orbilex
