#pragma once
#include "addressbook/category_table.h"

namespace orbilex {

void SearchForAddress(Category category);

}  // namespace orbilex
