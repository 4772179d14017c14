// What the kit tells an X11 window manager itself: the window's class, and the request for its
// window menu (_GTK_SHOW_WINDOW_MENU). Elsewhere, or when the window manager does not offer the
// menu, these do nothing.
#pragma once

#include <functional>
#include <string_view>

#include "kit/geometry.h"
#include "kit/subscription.h"

class QWindow;

namespace kit {

// Asked of the window manager once, and again only after it changes its hints.
bool x11_window_menu_supported(const QWindow& window);
// Calls `changed` whenever the window manager changes its hints, while the subscription lives.
Subscription x11_watch_window_manager(std::function<void()> changed);
void x11_show_window_menu(QWindow& window, Point position);
// Where a window that was asked to show stands: mapped, or taken by a window manager (it set
// WM_STATE or put the window in a frame of its own, and may keep it unmapped while minimised or
// on another desktop), or neither, so the request to show it was lost or not yet answered.
enum class X11MapState { NotX11, Taken, Lost };
X11MapState x11_map_state(const QWindow& window);
// Sends the request to map the window again.
void x11_map_again(QWindow& window);

// WM_CLASS: `app_id` as both the instance and the class name, so that the desktop groups the
// window with its application. Call once the platform window exists, before it is shown.
void x11_set_window_class(QWindow& window, std::string_view app_id);

}  // namespace kit
