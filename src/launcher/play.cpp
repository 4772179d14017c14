// The game panel's main button, and starting the game, which ends the launcher's run.
#include "core/data_folder.h"
#include "core/messages.h"
#include "core/spawn_game.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

void Launcher::on_main_action(kit::Window& window, kit::Context<Launcher>& cx) {
    auto* home = std::get_if<screen::Home>(&screen);
    if (!home) return;
    if (auto* offer = std::get_if<game_state::UpdateAvailable>(&home->state)) {
        start_apply(offer->manifest, /*repair=*/false, window, cx);
    } else if (std::holds_alternative<game_state::Ready>(home->state)) {
        start_game(window, cx);
    } else if (std::holds_alternative<game_state::Failed>(home->state)) {
        if (!installed) {
            check_for_updates(window, cx);
            return;
        }
        home->state = game_state::Ready{};
        cx.notify();
        start_game(window, cx);
    }
}

void Launcher::start_game(kit::Window&, kit::Context<Launcher>& cx) {
    auto* home = std::get_if<screen::Home>(&screen);
    if (!home || !edition || !installed) return;
    auto folder = game_dir(*edition, host.env);
    if (!folder) {
        home->state = game_state::Failed{std::string(messages::no_game_folder)};
        cx.notify();
        return;
    }
    auto started = spawn_game(*folder, installed->run, home->session->device_token);
    if (!started) {
        home->state = game_state::Failed{"Vorn did not start: " + started.error() + "."};
        cx.notify();
        return;
    }
    cx.app().quit();
}

}  // namespace vorn::launcher
