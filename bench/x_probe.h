// What the X server shows, read straight from it: windows by name and the pixels of a window.
// The benchmarks that watch the real program use these instead of screenshots, to poll fast.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace bench {

// The window named exactly `name` among the top-level windows and their children (a window
// manager puts each client in a frame of its own).
std::optional<xcb_window_t> find_named(xcb_connection_t* c, xcb_window_t root,
                                       const std::string& name);

// The pixel at (x, y) in the window's device pixels, as 0xRRGGBB, once the window is viewable;
// none before, or outside it.
std::optional<std::uint32_t> pixel(xcb_connection_t* c, xcb_window_t window, int x, int y);

}  // namespace bench
