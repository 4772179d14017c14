// The listeners that open and close the home screen's two pop-up menus. Each holds a weak
// handle to the Launcher, changes only its menu's flag and asks for a redraw; once the Launcher
// is gone it does nothing. (A pick in the game menu: close_game_menu_on_pick, menu_rows.h.)
#pragma once

#include <functional>

#include "kit/entity.h"
#include "kit/input.h"
#include "kit/interactive.h"
#include "launcher/launcher.h"

namespace vorn::views {

using LauncherHandle = kit::WeakEntity<launcher::Launcher>;
// For on_mouse_down_out: a press of any button outside the pop-up, seen in the capture phase.
using PressOutsideListener =
    std::function<void(const kit::MouseDownEvent&, kit::Window&, kit::App&)>;

// The account button's click.
kit::ClickListener toggle_account_menu(LauncherHandle launcher);
// A press outside the account pop-up.
PressOutsideListener close_account_menu(LauncherHandle launcher);
// The game menu button's click.
kit::ClickListener toggle_game_menu(LauncherHandle launcher);
// A press outside the game pop-up.
PressOutsideListener close_game_menu(LauncherHandle launcher);

}  // namespace vorn::views
