#pragma once
// The main menu: chooses a category, whose menu it runs, or leaves.

namespace orbilex {

// Runs until "5. Exit To DOS" is chosen. The pointer stays on the item last
// used for the whole run.
void MainMenu();

}  // namespace orbilex
