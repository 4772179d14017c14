// The drag strip and its armed flag. A move begins only from a press on the strip itself: a
// drag that starts elsewhere and passes over it finds the flag down.
#include "views/title_bar.h"

#include "kit/context.h"

namespace vorn::views {

// notify runs whatever the old value was, so the window redraws even when the flag did not change.
void set_title_bar_armed(const kit::Entity<TitleBarArmed>& flag, bool value, kit::App& app) {
    flag.update(app, [value](TitleBarArmed& f, kit::Context<TitleBarArmed>& cx) {
        f.armed = value;
        cx.notify();
    });
}

void on_title_bar_mouse_down(const kit::Entity<TitleBarArmed>& flag, kit::App& app) {
    set_title_bar_armed(flag, true, app);
}

void on_title_bar_mouse_up(const kit::Entity<TitleBarArmed>& flag, kit::App& app) {
    set_title_bar_armed(flag, false, app);
}

// The strip wires this to any press outside it, of either button, so a drag that starts elsewhere
// finds the flag down when it crosses the strip.
void on_title_bar_mouse_down_outside(const kit::Entity<TitleBarArmed>& flag, kit::App& app) {
    set_title_bar_armed(flag, false, app);
}

void on_title_bar_drag(const kit::Entity<TitleBarArmed>& flag, const kit::MouseMoveEvent& event,
                       kit::Window& window, kit::App& app) {
    // A move with no button, or with another button held, returns here and keeps the flag armed.
    if (!flag.read(app).armed || event.pressed_button != kit::MouseButton::Left) return;
    // Disarmed first: the platform takes the pointer, and later moves of this drag begin nothing.
    set_title_bar_armed(flag, false, app);
    window.start_window_move();
}

void on_title_bar_menu_click(const kit::MouseDownEvent& event, kit::Window& window) {
    window.show_window_menu(event.position);
}

kit::Div render_drag_strip(kit::Window& window, kit::App& app) {
    // The keyed state keeps one flag per window across frames; each handler below captures that
    // entity by value rather than the frame's locals.
    const kit::Entity<TitleBarArmed> flag = window.use_keyed_state<TitleBarArmed>(
        "title-bar-armed", app, [](kit::Context<TitleBarArmed>&) { return TitleBarArmed{}; });
    // Ending 92 px from the right leaves room for two 46 px window buttons, which take their
    // presses instead of the strip.
    return kit::div()
        .id("move-strip")
        .absolute()
        .top(kit::px(0))
        .left(kit::px(0))
        .right(kit::px(92))
        .height(kit::px(36))
        .on_mouse_down(kit::MouseButton::Left,
                       [flag](const kit::MouseDownEvent&, kit::Window&, kit::App& app) {
                           on_title_bar_mouse_down(flag, app);
                       })
        .on_mouse_up(kit::MouseButton::Left,
                     [flag](const kit::MouseUpEvent&, kit::Window&, kit::App& app) {
                         on_title_bar_mouse_up(flag, app);
                     })
        .on_mouse_down_out([flag](const kit::MouseDownEvent&, kit::Window&, kit::App& app) {
            on_title_bar_mouse_down_outside(flag, app);
        })
        .on_mouse_move([flag](const kit::MouseMoveEvent& event, kit::Window& window,
                              kit::App& app) { on_title_bar_drag(flag, event, window, app); })
        .on_mouse_down(kit::MouseButton::Right,
                       [](const kit::MouseDownEvent& event, kit::Window& window, kit::App&) {
                           on_title_bar_menu_click(event, window);
                       });
}

}  // namespace vorn::views
