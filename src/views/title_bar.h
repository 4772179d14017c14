// The title bar that replaces the system's: an invisible drag strip along the top edge, armed
// by a left press on it and spent by the first move with the button held, which hands the move
// to the platform.
#pragma once

#include "kit/app.h"
#include "kit/div.h"
#include "kit/entity.h"
#include "kit/input.h"
#include "kit/window.h"

namespace vorn::views {

// The window's armed flag, kept as element state under "title-bar-armed".
struct TitleBarArmed {
    bool armed = false;
};

// Stores the value and asks for a redraw, changed or not.
void set_title_bar_armed(const kit::Entity<TitleBarArmed>& flag, bool value, kit::App& app);

void on_title_bar_mouse_down(const kit::Entity<TitleBarArmed>& flag, kit::App& app);
void on_title_bar_mouse_up(const kit::Entity<TitleBarArmed>& flag, kit::App& app);
void on_title_bar_mouse_down_outside(const kit::Entity<TitleBarArmed>& flag, kit::App& app);
void on_title_bar_drag(const kit::Entity<TitleBarArmed>& flag, const kit::MouseMoveEvent& event,
                       kit::Window& window, kit::App& app);
void on_title_bar_menu_click(const kit::MouseDownEvent& event, kit::Window& window);

// "move-strip": absolute along the top, 36 px high, ending 92 px from the right edge.
kit::Div render_drag_strip(kit::Window& window, kit::App& app);

}  // namespace vorn::views
