// The prepaint step of the views' canvases: they derive nothing from their bounds before
// painting.
#pragma once

#include "kit/geometry.h"

namespace kit {
class App;
class Window;
}  // namespace kit

namespace vorn::theme {

inline void empty_prepaint(kit::Bounds, kit::Window&, kit::App&) {}

}  // namespace vorn::theme
