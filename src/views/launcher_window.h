// The window's render: the current screen inside the frame (background, backdrop, drift,
// veils, the screen's fade-in) with the title bar's drag strip and window buttons on top.
#pragma once

#include "kit/context.h"
#include "kit/element.h"
#include "kit/window.h"
#include "launcher/launcher.h"

namespace vorn::views {

kit::AnyElement render_launcher_window(launcher::Launcher& launcher, kit::Window& window,
                                       kit::Context<launcher::Launcher>& cx);

// The frame around any content: what render_launcher_window puts around the current screen.
kit::AnyElement render_frame(const launcher::Launcher& launcher, kit::Window& window, kit::App& app,
                             kit::AnyElement content);

// Starts decoding the pictures of the window's first frame (the splash in the frame of a window
// of `window_size`: the backdrop and the wordmark) on threads of their own, so that the frame
// need not wait the whole decoding out.
void decode_first_frame_ahead(kit::App& app, kit::Size window_size);

}  // namespace vorn::views
