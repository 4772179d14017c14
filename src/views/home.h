// The home screen: the rail with the game's icon and the account menu, the wordmark, the version
// line, the edition's title and the game panel.
#pragma once

#include "kit/context.h"
#include "kit/element.h"
#include "kit/window.h"
#include "launcher/launcher.h"

namespace vorn::views {

using LauncherContext = kit::Context<launcher::Launcher>;

// The frame's content while the screen is Home, in every game state.
kit::AnyElement render_home(launcher::Launcher& launcher, kit::Window& window, LauncherContext& cx);

}  // namespace vorn::views
