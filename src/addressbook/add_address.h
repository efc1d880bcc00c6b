#pragma once
#include "addressbook/category_table.h"

namespace orbilex {

void AddAddress(Category category);

}  // namespace orbilex
