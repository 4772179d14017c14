// The minimise and close buttons of the title bar: 46 × 36 px each, a 10 px glyph drawn with
// two strokes at most, and a hover colour by kind.
#pragma once

#include "kit/app.h"
#include "kit/div.h"
#include "kit/element.h"
#include "kit/geometry.h"
#include "kit/window.h"

namespace vorn::views {

enum class WindowButtonKind { Minimize = 0, Close = 1 };

using WindowAction = void (*)(kit::Window& window, kit::App& app);

// Asks the platform to minimise the window.
void minimize_window(kit::Window& window, kit::App& app);
// Removes the window; the window-closed observer then quits the application.
void close_window(kit::Window& window, kit::App& app);

kit::Div window_button(kit::ElementId id, WindowButtonKind kind, WindowAction action);

// Minimize: a line across at half height; Close: the two diagonals. White, 1.2 px, butt caps.
void paint_window_button_glyph(WindowButtonKind kind, kit::Bounds bounds, kit::Window& window);

}  // namespace vorn::views
