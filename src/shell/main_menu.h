#pragma once
// The main menu: chooses a category, whose menu it runs, or leaves.
#include <array>
#include <utility>

#include "records/category_storage.h"
#include "shell/category_menu.h"
#include "shell/menu_selector.h"

namespace orbilex {

using MainMenuAction = void (*)();

template <Category category>
void OpenCategoryMenu() {
  CategoryMenu(category);
}

namespace main_menu_items {

template <std::size_t... index>
constexpr auto ItemsOf(std::index_sequence<index...>) {
  return std::to_array<MenuItem<MainMenuAction>>({
      {StorageOf(kAllCategories[index]).title, OpenCategoryMenu<kAllCategories[index]>}...,
      {"Exit To DOS", std::nullopt},
  });
}

}  // namespace main_menu_items

// The categories in the order of Category, each opening its menu, then the
// way out.
inline constexpr auto kMainMenuItems = main_menu_items::ItemsOf(std::make_index_sequence<kCategoryCount>{});
static_assert(LastItemLeaves(kMainMenuItems));

// Runs until the last item, Exit To DOS, is chosen. The pointer stays on
// the item last used for the whole run.
void MainMenu();

}  // namespace orbilex
