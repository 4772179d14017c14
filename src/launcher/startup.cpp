// The start-up pair's foreground half: the job's outcome on the form.
#include "core/startup_job.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

void Launcher::apply_startup_outcome(StartupOutcome outcome, kit::Window& window,
                                     kit::Context<Launcher>& cx) {
    std::visit(
        [&](auto& o) {
            using O = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<O, StartupOutcome::SignedIn>) {
                apply_account_success(std::move(o.session), window, cx);
            } else if constexpr (std::is_same_v<O, StartupOutcome::Offline>) {
                apply_account_error(std::move(o.message), window, cx);
            } else if constexpr (std::is_same_v<O, StartupOutcome::SignedOut>) {
                set_account_form_mode(AccountMode::SignIn, window, cx);
            } else {
                cx.app().quit();
            }
        },
        outcome.value);
}

}  // namespace vorn::launcher
