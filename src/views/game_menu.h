// The game menu's entries for a state, and the three operations they run.
#pragma once

#include <vector>

#include "launcher/launcher.h"
#include "views/menu_rows.h"

namespace vorn::views {

// REPAIR (installed), CHECK FOR UPDATES and OPEN GAME FOLDER (installed), in that order; while
// checking or busy only OPEN GAME FOLDER, and only when installed.
std::vector<MenuEntry> game_menu_entries(const launcher::GameState& state, bool installed);

// REPAIR: rewrites every installed file from a fresh copy of the installed manifest.
void on_repair_click(launcher::Launcher& launcher, const kit::ClickEvent& event,
                     kit::Window& window, kit::Context<launcher::Launcher>& cx);
// CHECK FOR UPDATES.
void on_check_for_updates_click(launcher::Launcher& launcher, const kit::ClickEvent& event,
                                kit::Window& window, kit::Context<launcher::Launcher>& cx);
// OPEN GAME FOLDER: shows the chosen edition's folder through "xdg-open"; a failure to start it
// is ignored, and the Launcher does not change.
void on_open_game_folder_click(launcher::Launcher& launcher, const kit::ClickEvent& event,
                               kit::Window& window, kit::Context<launcher::Launcher>& cx);

}  // namespace vorn::views
