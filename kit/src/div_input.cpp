// The box element's input: its listeners go to the window for the frame it is painted in,
// inside a dispatch node when it declares a key context, tracks focus or listens for actions.
#include <memory>

#include "kit/div.h"
#include "stop.h"

namespace kit {

void Div::paint_input_begin(Window& window) {
    InputListeners& in = interactivity_.input;
    if (hitbox_) {
        const Hitbox hitbox = *hitbox_;
        // The element's own listeners go first, so in the bubble phase the kit's below run
        // before them: a press is remembered even when the element stops it.
        for (ElementMouseListener& l : in.mouse) {
            window.on_mouse_event([l = std::move(l), hitbox](const MouseEvent& e, DispatchPhase phase, Window& w,
                                                             App& app) { l(e, phase, hitbox, w, app); });
        }
        in.mouse.clear();
        const GlobalElementId gid = global_id_;
        // The press is remembered under the id until the release: without one the click could
        // never complete, so the mistake stops the program at its first frame.
        if (!in.click.empty() && !interactivity_.id)
            stop("an element with a click listener needs an id: give it one with .id(...)");
        if (!in.click.empty()) {
            auto clicks = std::make_shared<std::vector<ClickListener>>(std::move(in.click));
            window.on_mouse_event([hitbox, gid, clicks](const MouseEvent& e, DispatchPhase phase, Window& w, App& app) {
                if (phase != DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
                if (const auto* up = std::get_if<MouseUpEvent>(&e); up && up->button == MouseButton::Left) {
                    if (const std::optional<MouseDownEvent> down = w.pending_click(gid))
                        for (const ClickListener& c : *clicks) c(ClickEvent{*down, *up}, w, app);
                }
            });
            window.on_mouse_event([hitbox, gid](const MouseEvent& e, DispatchPhase phase, Window& w, App&) {
                const auto* down = std::get_if<MouseDownEvent>(&e);
                if (down && phase == DispatchPhase::Bubble && down->button == MouseButton::Left && w.is_hovered(hitbox.id))
                    w.set_pending_click(gid, *down);
            });
        }
        if (in.focus) {
            window.on_mouse_event([hitbox, handle = *in.focus](const MouseEvent& e, DispatchPhase phase, Window& w, App&) {
                if (std::holds_alternative<MouseDownEvent>(e) && phase == DispatchPhase::Bubble &&
                    w.is_hovered(hitbox.id) && w.take_press_focus())
                    w.focus(handle);
            });
        }
        if (interactivity_.active_style && interactivity_.id) {
            window.on_mouse_event([hitbox, gid](const MouseEvent& e, DispatchPhase phase, Window& w, App&) {
                if (std::holds_alternative<MouseDownEvent>(e) && phase == DispatchPhase::Bubble &&
                    w.is_hovered(hitbox.id) && w.take_press_state()) {
                    w.set_pressed_element(gid);
                    w.refresh();
                }
            });
        }
        if (interactivity_.cursor) window.set_cursor_style(*interactivity_.cursor, hitbox.id);
    }
    dispatch_node_ = interactivity_.key_context || in.focus || !in.actions.empty();
    if (dispatch_node_) {
        window.push_dispatch_node(interactivity_.key_context, in.focus ? std::optional(in.focus->id()) : std::nullopt,
                                  std::move(in.actions));
    }
}

void Div::paint_input_end(Window& window) {
    if (dispatch_node_) window.pop_dispatch_node();
}

}  // namespace kit
