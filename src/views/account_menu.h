// The account button at the foot of the home rail, and its pop-up with the signed-in name and
// SIGN OUT.
#pragma once

#include "kit/context.h"
#include "kit/div.h"
#include "launcher/launcher.h"

namespace vorn::views {

// The button in a relatively positioned wrapper; while the menu is open the wrapper also holds
// the pop-up, drawn above everything beside the button (opening upward at the window's foot).
kit::Div render_account_menu(const launcher::Launcher& launcher,
                             kit::Context<launcher::Launcher>& cx);

}  // namespace vorn::views
