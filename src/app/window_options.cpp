// The window's options.
#include "app/window_options.h"

namespace vorn::app {

kit::WindowOptions launcher_window_options() {
    kit::WindowOptions options;
    options.size = {960, 600};
    options.min_size = kit::Size{960, 600};
    options.resizable = false;
    options.centered = true;
    options.focus = true;
    options.show = true;
    options.title = "Vorn";
    options.app_id = std::string(kApplicationId);
    options.decorations = kit::WindowDecorations::Client;
    options.minimizable = true;
    options.background = kit::black();  // opaque; the frame paints over all of it
    return options;
}

}  // namespace vorn::app
