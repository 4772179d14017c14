// Until the home screen is drawn, its place in the frame stays empty.
#include "kit/div.h"
#include "views/screens.h"

namespace vorn::views {

kit::AnyElement render_home(launcher::Launcher&, kit::Window&, LauncherContext&) {
    return kit::div().size_full();
}

}  // namespace vorn::views
