// The large buttons: their common shape, the primary (white, cream under the pointer) button,
// and the game panel's main button, clickable or busy.
#pragma once

#include <string>

#include "kit/context.h"
#include "kit/div.h"
#include "kit/element.h"
#include "launcher/launcher.h"

namespace vorn::views {

// 52 px high, content centred in a row, 6 px corners, condensed bold 22 px text. No
// background, id, cursor or listener.
kit::Div button_base();

// White with the dark label colour, cream under the pointer, 88 % opaque while pressed. The
// caller adds the content and the click.
kit::Div primary_button(kit::ElementId id);

// "act": the icon and the label, 60 px high and filling the row; a click runs the Launcher's
// main action.
kit::Div render_action_button(const kit::Context<launcher::Launcher>& cx, std::string label,
                              std::string icon);

// The main button's shape, greyed and inert: no id, cursor, hover style or listener. The
// caller adds the content.
kit::Div dimmed_action_button();

// The main button while a job runs: dimmed, with a turning spinner, and not clickable.
kit::Div render_action_button_busy(std::string label);

}  // namespace vorn::views
