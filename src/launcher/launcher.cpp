// Building the Launcher: its fields, the start-up pair, the remembered edition.
#include "launcher/launcher.h"

#include "core/remembered_edition.h"
#include "core/startup_job.h"
#include "drift/drift.h"
#include "field/field.h"

namespace vorn::launcher {

void Launcher::make_fields(kit::Context<Launcher>& cx) {
    const auto field = [&cx](std::string_view placeholder, bool masked) {
        return cx.new_entity<Field>(
            [&](kit::Context<Field>& fcx) { return Field::make(placeholder, masked, fcx); });
    };
    username = field("Username", false);
    password = field("Password", true);
    recovery_code = field("Recovery code", false);
}

Launcher Launcher::make(kit::Window& window, kit::Context<Launcher>& cx, Host host) {
    Launcher launcher;
    launcher.make_fields(cx);
    // The app stops its jobs as it ends: their requests then end at once.
    auto config = std::make_shared<Config>(*host.config);
    config->stop = cx.app().background_executor().stop_token();
    host.config = std::move(config);

    cx.spawn_pair(
          window, [host] { return startup_job(host); },
          [](Launcher& launcher, StartupOutcome outcome, kit::Window& window,
             kit::Context<Launcher>& cx) {
              launcher.apply_startup_outcome(std::move(outcome), window, cx);
          })
        .detach();

    // Stays registered for the window's life; it drops itself once the Launcher is gone.
    cx.observe_window_activation(window, [](Launcher& launcher, kit::Window& window,
                                            kit::Context<Launcher>& cx) {
          launcher.on_window_activation(window, cx);
      }).detach();

    launcher.screen = screen::Startup{};
    launcher.editions.clear();
    launcher.installed.reset();
    launcher.edition = read_remembered_edition(host.env);
    launcher.focus_handle = kit::FocusHandle::create();
    launcher.drift = cx.new_entity<Drift>(
        [&](kit::Context<Drift>& dcx) { return Drift::make(window, dcx); });
    launcher.generation = 0;
    launcher.account_menu_open = false;
    launcher.game_menu_open = false;
    launcher.host = std::move(host);
    return launcher;
}

}  // namespace vorn::launcher
