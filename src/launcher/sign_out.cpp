// Signing out: the account file goes and the form shows at once; the server is told in the
// background.
#include "core/sign_out_job.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

void Launcher::sign_out(kit::Window& window, kit::Context<Launcher>& cx) {
    account_menu_open = false;
    if (auto* home = std::get_if<screen::Home>(&screen)) {
        // Before the request: the launcher may end long before the server answers, if ever.
        forget_signed_out_account(*home->session, host.env);
        cx.app().background_executor().post([session = home->session, host = host]() mutable {
            sign_out_job(std::move(session), host);
        });
    }
    editions.clear();
    set_account_form_mode(AccountMode::SignIn, window, cx);
}

}  // namespace vorn::launcher
