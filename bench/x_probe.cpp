// Reading windows and pixels over one xcb connection.
#include "x_probe.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bench {

std::optional<xcb_window_t> find_named(xcb_connection_t* c, xcb_window_t root,
                                       const std::string& name) {
    // Breadth-first over at most three levels below the root, returning the first exact match in
    // that order. A window whose tree query fails is skipped along with its children.
    std::vector<xcb_window_t> todo{root};
    for (int depth = 0; depth < 3 && !todo.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : todo) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            if (!tree) continue;
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                // Reads at most 64 32-bit units (256 bytes) of WM_NAME, so a longer name is cut
                // and cannot match. Every reply is released with std::free.
                xcb_get_property_reply_t* p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                    nullptr);
                const bool match =
                    p &&
                    std::string(static_cast<const char*>(xcb_get_property_value(p)),
                                static_cast<std::size_t>(xcb_get_property_value_length(p))) == name;
                std::free(p);
                if (match) {
                    std::free(tree);
                    return kids[i];
                }
                next.push_back(kids[i]);
            }
            std::free(tree);
        }
        todo = std::move(next);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> pixel(xcb_connection_t* c, xcb_window_t window, int x, int y) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // Only a viewable window is read; an unmapped one yields none before any image request.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) return std::nullopt;
    xcb_get_image_reply_t* img =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x),
                                          std::int16_t(y), 1, 1, ~0u),
                            nullptr);
    if (!img || xcb_get_image_data_length(img) < 4) {
        std::free(img);
        return std::nullopt;
    }
    std::uint32_t px = 0;
    std::copy_n(xcb_get_image_data(img), 4, reinterpret_cast<std::uint8_t*>(&px));
    std::free(img);
    return px & 0xffffffu;
}

}  // namespace bench
