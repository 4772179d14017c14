// The listeners the account screens attach to their links, buttons and form. Each holds a weak
// handle to the Launcher and does nothing once it is gone.
#pragma once

#include <functional>

#include "kit/entity.h"
#include "kit/interactive.h"
#include "launcher/actions.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

using LauncherHandle = kit::WeakEntity<Launcher>;
using SubmitListener = std::function<void(const Submit&, kit::Window&, kit::App&)>;
using NextFieldListener = std::function<void(const NextField&, kit::Window&, kit::App&)>;

// Enter in the form and the submit button: submit_account_form, which refuses unless the
// form shows and is not busy.
SubmitListener on_submit_action(LauncherHandle launcher);
kit::ClickListener on_submit_click(LauncherHandle launcher);
// Tab in the form: the next field of the mode's order.
NextFieldListener on_next_field_action(LauncherHandle launcher);
// The links: a fresh form in the named mode, whatever the screen and the busy flag.
kit::ClickListener on_back_to_sign_in_click(LauncherHandle launcher);
kit::ClickListener on_create_account_click(LauncherHandle launcher);
kit::ClickListener on_forgot_password_click(LauncherHandle launcher);
// CONTINUE: the home screen with the session the recovery code came with.
kit::ClickListener on_recovery_continue_click(LauncherHandle launcher);

}  // namespace vorn::launcher
