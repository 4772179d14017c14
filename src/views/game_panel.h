// The home screen's lower-right block: the status line or the progress block, the main button,
// and the square button that opens the game menu above them.
#pragma once

#include "kit/context.h"
#include "kit/div.h"
#include "launcher/launcher.h"

namespace vorn::views {

// Built afresh from `state` (the home screen's) and the Launcher on every render.
kit::Div render_game_panel(launcher::Launcher& launcher, const launcher::GameState& state,
                           kit::Context<launcher::Launcher>& cx);

}  // namespace vorn::views
