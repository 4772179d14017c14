// The window buttons. A press on one reaches nothing beneath it, so it never arms the strip
// or focuses anything; the click stops there too and runs the button's action.
#include "views/window_button.h"

#include "kit/canvas.h"
#include "kit/path.h"
#include "theme/canvas.h"
#include "theme/palette.h"

namespace vorn::views {

void minimize_window(kit::Window& window, kit::App&) {
    window.minimize_window();
}

void close_window(kit::Window& window, kit::App&) {
    window.remove_window();
}

void paint_window_button_glyph(WindowButtonKind kind, kit::Bounds bounds, kit::Window& window) {
    const float x = bounds.origin.x, y = bounds.origin.y, w = bounds.size.width;
    kit::Path path;
    if (kind == WindowButtonKind::Minimize) {
        path.move_to({x, y + w / 2});
        path.line_to({x + w, y + w / 2});
    } else {
        path.move_to({x, y});
        path.line_to({x + w, y + w});
        path.move_to({x + w, y});
        path.line_to({x, y + w});
    }
    // On whole device pixels, the minimise line is one sharp row as bright as the close
    // cross, not two half-lit grey ones; the diagonals are drawn as they are.
    const kit::StrokeStyle stroke{.width = 1.2f,
                                  .cap = kit::LineCap::Butt,
                                  .join = kit::LineJoin::Miter,
                                  .miter_limit = 4,
                                  .snap_to_pixels = true};
    window.paint_stroke(path, stroke, theme::palette::white);
}

kit::Div window_button(kit::ElementId id, WindowButtonKind kind, WindowAction action) {
    return kit::div()
        .id(std::move(id))
        .width(kit::px(46))
        .height(kit::px(36))
        .flex()
        .items_center()
        .justify_center()
        .hover([kind](kit::StyleRefinement& s) {
            s.bg(kind == WindowButtonKind::Minimize ? theme::palette::titlebar_hover
                                                    : theme::palette::error_red);
        })
        .child(kit::canvas(theme::empty_prepaint,
                           [kind](kit::Bounds bounds, kit::Window& window, kit::App&) {
                               paint_window_button_glyph(kind, bounds, window);
                           })
                   .size(kit::px(10)))
        .on_mouse_event(kit::stop_event_propagation(kit::MouseButton::Left))
        .on_click([action](const kit::ClickEvent&, kit::Window& window, kit::App& app) {
            app.stop_propagation();
            action(window, app);
        });
}

}  // namespace vorn::views
