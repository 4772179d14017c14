// Rows of the pop-up menus, and the game menu's entries wired to the Launcher.
#pragma once

#include <string>
#include <string_view>

#include "kit/context.h"
#include "kit/div.h"
#include "kit/element.h"
#include "kit/interactive.h"
#include "launcher/launcher.h"

namespace vorn::views {

// A 40 px row: icon and label, white, or red when `danger`; a light wash under the pointer.
// The caller adds the click.
kit::Div menu_row(kit::ElementId id, std::string icon, std::string label, bool danger);

// One entry of the game menu, built anew on every render.
struct MenuEntry {
    using Operation = void (*)(launcher::Launcher&, const kit::ClickEvent&, kit::Window&,
                               kit::Context<launcher::Launcher>&);
    std::string_view id;
    std::string_view icon;
    std::string_view label;
    Operation on_click;
};

// A pick in the game menu: closes the menu and redraws, then runs the entry's operation, all in
// one update of the Launcher; nothing once the Launcher is gone.
kit::ClickListener close_game_menu_on_pick(const kit::Context<launcher::Launcher>& cx,
                                           MenuEntry::Operation on_click);

// menu_row for the entry, its click going through close_game_menu_on_pick.
kit::Div game_menu_row(const MenuEntry& entry, const kit::Context<launcher::Launcher>& cx);

}  // namespace vorn::views
