#pragma once
#include "addressbook/category_table.h"

namespace orbilex {

void DeleteAddress(Category category);

}  // namespace orbilex
