// The launcher's one window: fixed at 960 × 600, centred, titled "Vorn", drawing its own title
// bar, and grouped by the desktop under the application id.
#pragma once

#include <string_view>

#include "kit/window.h"

namespace vorn::app {

// The studio's domain reversed, the product, and "launcher".
inline constexpr std::string_view kApplicationId = "com.ruvex.vorn.launcher";

kit::WindowOptions launcher_window_options();

}  // namespace vorn::app
