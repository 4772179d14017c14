// For the tests of the operations, which need a window but not the views: an empty frame.
#include "kit/div.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

kit::AnyElement Launcher::render(kit::Window&, kit::Context<Launcher>&) {
    return kit::div();
}

}  // namespace vorn::launcher
