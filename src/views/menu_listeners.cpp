// Menu flag listeners.
#include "views/menu_listeners.h"

namespace vorn::views {

namespace {

using Flag = bool launcher::Launcher::*;

void set_flag(const LauncherHandle& launcher, kit::App& app, Flag flag, bool toggle) {
    launcher.update(app, [&](launcher::Launcher& l, kit::Context<launcher::Launcher>& cx) {
        l.*flag = toggle ? !(l.*flag) : false;
        cx.notify();
    });
}

kit::ClickListener toggle(LauncherHandle launcher, Flag flag) {
    return [launcher = std::move(launcher), flag](const kit::ClickEvent&, kit::Window&,
                                                  kit::App& app) {
        set_flag(launcher, app, flag, true);
    };
}

PressOutsideListener close(LauncherHandle launcher, Flag flag) {
    return [launcher = std::move(launcher), flag](const kit::MouseDownEvent&, kit::Window&,
                                                  kit::App& app) {
        set_flag(launcher, app, flag, false);
    };
}

}  // namespace

kit::ClickListener toggle_account_menu(LauncherHandle launcher) {
    return toggle(std::move(launcher), &launcher::Launcher::account_menu_open);
}

PressOutsideListener close_account_menu(LauncherHandle launcher) {
    return close(std::move(launcher), &launcher::Launcher::account_menu_open);
}

kit::ClickListener toggle_game_menu(LauncherHandle launcher) {
    return toggle(std::move(launcher), &launcher::Launcher::game_menu_open);
}

PressOutsideListener close_game_menu(LauncherHandle launcher) {
    return close(std::move(launcher), &launcher::Launcher::game_menu_open);
}

}  // namespace vorn::views
