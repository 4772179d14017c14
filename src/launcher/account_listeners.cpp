// The account screens' listeners.
#include "launcher/account_listeners.h"

namespace vorn::launcher {
namespace {

using Operation = void (Launcher::*)(kit::Window&, kit::Context<Launcher>&);

template <class Event>
std::function<void(const Event&, kit::Window&, kit::App&)> run(LauncherHandle launcher,
                                                               Operation operation) {
    return [launcher = std::move(launcher), operation](const Event&, kit::Window& window,
                                                       kit::App& app) {
        launcher.update(
            app, [&](Launcher& l, kit::Context<Launcher>& cx) { (l.*operation)(window, cx); });
    };
}

kit::ClickListener switch_to(LauncherHandle launcher, AccountMode mode) {
    return [launcher = std::move(launcher), mode](const kit::ClickEvent&, kit::Window& window,
                                                  kit::App& app) {
        launcher.update(app, [&](Launcher& l, kit::Context<Launcher>& cx) {
            l.set_account_form_mode(mode, window, cx);
        });
    };
}

}  // namespace

SubmitListener on_submit_action(LauncherHandle launcher) {
    return run<Submit>(std::move(launcher), &Launcher::submit_account_form);
}

kit::ClickListener on_submit_click(LauncherHandle launcher) {
    return run<kit::ClickEvent>(std::move(launcher), &Launcher::submit_account_form);
}

NextFieldListener on_next_field_action(LauncherHandle launcher) {
    return run<NextField>(std::move(launcher), &Launcher::focus_next_field);
}

kit::ClickListener on_back_to_sign_in_click(LauncherHandle launcher) {
    return switch_to(std::move(launcher), AccountMode::SignIn);
}

kit::ClickListener on_create_account_click(LauncherHandle launcher) {
    return switch_to(std::move(launcher), AccountMode::CreateAccount);
}

kit::ClickListener on_forgot_password_click(LauncherHandle launcher) {
    return switch_to(std::move(launcher), AccountMode::Recover);
}

kit::ClickListener on_recovery_continue_click(LauncherHandle launcher) {
    return run<kit::ClickEvent>(std::move(launcher), &Launcher::continue_from_recovery_code);
}

}  // namespace vorn::launcher
