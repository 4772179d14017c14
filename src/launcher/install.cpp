// Install, update and repair as an operation pair: Busy with its total and counter, the job on
// the background pool, Ready or Failed once it ends.
#include "core/apply_job.h"
#include "core/update_check_job.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

void Launcher::start_apply(std::shared_ptr<const update::Manifest> manifest, bool repair,
                           kit::Window& window, kit::Context<Launcher>& cx) {
    auto* home = std::get_if<screen::Home>(&screen);
    if (!home || !edition || !manifest) return;
    // A job on this edition's folder still runs (the user signed out and in meanwhile).
    if (applying.contains(*edition)) return;

    const update::Plan plan = update::plan_install(installed, manifest->files, repair);
    auto progress = std::make_shared<std::atomic<std::uint64_t>>(0);
    home->state = game_state::Busy{std::string(apply_label(repair, installed.has_value())),
                                   download_total(plan), progress, cx.app().now()};
    cx.notify();

    applying.insert(*edition);
    ApplyRequest request{*edition, std::move(manifest), home->session, std::move(progress), repair};
    cx.spawn_pair(
          window, [host = host, request = std::move(request)] { return apply_job(host, request); },
          [edition = *edition](Launcher& launcher, Result<void, std::string> outcome,
                               kit::Window& w, kit::Context<Launcher>& cx) {
              launcher.finish_apply(edition, std::move(outcome), w, cx);
          })
        .detach();
}

void Launcher::finish_apply(std::string edition_name, Result<void, std::string> outcome,
                            kit::Window&, kit::Context<Launcher>& cx) {
    applying.erase(edition_name);
    if (outcome) installed = installed_state(edition_name, host.env);

    auto* home = std::get_if<screen::Home>(&screen);
    if (!home) return;
    if (outcome)
        home->state = game_state::Ready{};
    else
        home->state = game_state::Failed{std::move(outcome).error()};
    cx.notify();
}

}  // namespace vorn::launcher
