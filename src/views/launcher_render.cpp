// The Launcher is the window's root view: its render is the window frame.
#include "launcher/launcher.h"
#include "views/launcher_window.h"

namespace vorn::launcher {

kit::AnyElement Launcher::render(kit::Window& window, kit::Context<Launcher>& cx) {
    return views::render_launcher_window(*this, window, cx);
}

}  // namespace vorn::launcher
