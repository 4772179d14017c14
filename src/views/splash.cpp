// The start-up splash.
#include "kit/div.h"
#include "views/screens.h"

namespace vorn::views {

kit::AnyElement render_splash() {
    return kit::div().size_full();
}

}  // namespace vorn::views
