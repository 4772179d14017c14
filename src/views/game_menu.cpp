// Game menu entries and operations.
#include "views/game_menu.h"

#include <memory>

#include "core/data_folder.h"
#include "core/open_folder.h"

namespace vorn::views {

namespace {
const MenuEntry repair{"repair", "glyphs/hammer.svg", "REPAIR", on_repair_click};
const MenuEntry check{"check", "glyphs/refresh.svg", "CHECK FOR UPDATES",
                      on_check_for_updates_click};
const MenuEntry folder{"folder", "glyphs/folder.svg", "OPEN GAME FOLDER",
                       on_open_game_folder_click};
}  // namespace

std::vector<MenuEntry> game_menu_entries(const launcher::GameState& state, bool installed) {
    namespace gs = launcher::game_state;
    std::vector<MenuEntry> entries;
    if (std::holds_alternative<gs::Checking>(state) || std::holds_alternative<gs::Busy>(state)) {
        if (installed) entries.push_back(folder);
        return entries;
    }
    if (installed) entries.push_back(repair);
    entries.push_back(check);
    if (installed) entries.push_back(folder);
    return entries;
}

void on_repair_click(launcher::Launcher& launcher, const kit::ClickEvent&, kit::Window& window,
                     kit::Context<launcher::Launcher>& cx) {
    if (!launcher.installed) return;
    launcher.start_apply(std::make_shared<const update::Manifest>(*launcher.installed),
                         /*repair=*/true, window, cx);
}

void on_check_for_updates_click(launcher::Launcher& launcher, const kit::ClickEvent&,
                                kit::Window& window, kit::Context<launcher::Launcher>& cx) {
    launcher.check_for_updates(window, cx);
}

void on_open_game_folder_click(launcher::Launcher& launcher, const kit::ClickEvent&, kit::Window&,
                               kit::Context<launcher::Launcher>&) {
    if (!launcher.edition) return;
    if (auto dir = launcher::game_dir(*launcher.edition, launcher.host.env))
        (void)launcher::open_folder(*dir);
}

}  // namespace vorn::views
