// The update check as an operation pair: the job on the background pool, its result applied on
// the main thread.
#include "launcher/update_check.h"

#include "core/account_file.h"
#include "core/messages.h"

namespace vorn::launcher {

std::optional<std::string> version_kept_while_checking(
    const GameState& state, const std::optional<update::Manifest>& installed) {
    if (auto* checking = std::get_if<game_state::Checking>(&state)) return checking->version;
    if (auto* offer = std::get_if<game_state::UpdateAvailable>(&state); offer && !installed)
        return offer->manifest->version;
    if (installed) return installed->version;
    return std::nullopt;
}

GameState state_after_check(ReleaseLookup release,
                            const std::optional<update::Manifest>& installed) {
    if (std::holds_alternative<release_lookup::NoRelease>(release)) return game_state::NotOutYet{};
    if (auto* failed = std::get_if<release_lookup::Failed>(&release)) {
        if (auto* refused = std::get_if<api_error::Refused>(&failed->error))
            return game_state::Failed{std::move(refused->message)};
        // Offline with a game installed: it can still be played.
        if (installed) return game_state::Ready{};
        return game_state::Failed{std::string(messages::unreachable)};
    }
    auto& found = std::get<release_lookup::Found>(release);
    if (installed && *installed == found.manifest) return game_state::Ready{};
    return game_state::UpdateAvailable{
        std::make_shared<const update::Manifest>(std::move(found.manifest))};
}

void Launcher::check_for_updates(kit::Window& window, kit::Context<Launcher>& cx) {
    auto* home = std::get_if<screen::Home>(&screen);
    if (!home) return;
    std::shared_ptr<const Session> session = home->session;
    home->state = game_state::Checking{version_kept_while_checking(home->state, installed)};
    cx.notify();
    cx.spawn_pair(
          window,
          [host = host, session = std::move(session), saved = edition]() mutable {
              return update_check_job(host, std::move(session), std::move(saved));
          },
          [](Launcher& launcher, UpdateCheck check, kit::Window& w, kit::Context<Launcher>& cx) {
              launcher.apply_update_check(std::move(check), w, cx);
          })
        .detach();
}

void Launcher::apply_update_check(UpdateCheck check, kit::Window&, kit::Context<Launcher>& cx) {
    // What the check found is kept even when the user has signed out meanwhile.
    if (check.editions) editions = std::move(*check.editions);
    const bool looked_up = !std::holds_alternative<release_lookup::NoRelease>(check.release);
    if (check.edition && looked_up) remember_edition(*check.edition, host.env);
    edition = std::move(check.edition);
    installed = std::move(check.installed);

    auto* home = std::get_if<screen::Home>(&screen);
    if (!home) return;
    home->state = state_after_check(std::move(check.release), installed);
    cx.notify();
}

void Launcher::on_window_activation(kit::Window& window, kit::Context<Launcher>& cx) {
    // Only a settled home screen checks again, and only when the window gains the focus.
    auto* home = std::get_if<screen::Home>(&screen);
    if (!home || !window.is_window_active()) return;
    if (std::holds_alternative<game_state::Checking>(home->state) ||
        std::holds_alternative<game_state::Busy>(home->state))
        return;
    check_for_updates(window, cx);
}

}  // namespace vorn::launcher
