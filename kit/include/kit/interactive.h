// The input half of an element's builder: mouse listeners in both phases, click, focus
// tracking and action listeners. Listeners run on the main thread during event dispatch; a
// mouse listener lets the event go on unless it calls App::stop_propagation, an action
// listener takes the action unless it calls App::propagate.
#pragma once

#include <functional>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "kit/action.h"
#include "kit/app.h"
#include "kit/focus.h"
#include "kit/input.h"
#include "kit/window.h"

namespace kit {

// A mouse listener of one element, given the element's hitbox of the frame it was painted in.
using ElementMouseListener = std::function<void(const MouseEvent&, DispatchPhase, const Hitbox&, Window&, App&)>;
using ClickListener = std::function<void(const ClickEvent&, Window&, App&)>;

struct InputListeners {
    std::vector<ElementMouseListener> mouse;
    std::vector<ClickListener> click;
    std::optional<FocusHandle> focus;
    std::vector<ActionListenerEntry> actions;

    bool empty() const { return mouse.empty() && click.empty() && !focus && actions.empty(); }
};

// For on_mouse_event: a press of `button` over the element, in the bubble phase, goes no
// further, neither to the elements beneath nor to their listeners (their focus and pressed
// state included); anything else passes. The element's own click still completes.
inline ElementMouseListener stop_event_propagation(MouseButton button) {
    return [button](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w,
                    App& app) {
        const auto* down = std::get_if<MouseDownEvent>(&e);
        if (down && phase == DispatchPhase::Bubble && down->button == button && w.is_hovered(h.id))
            app.stop_propagation();
    };
}

// Each method comes twice, like every builder method: in place on a named builder, and
// moving a temporary along.
template <class D>
class Interactive {
public:
    // Pressed over the element (bubble phase).
    template <class F>
    D& on_mouse_down(MouseButton button, F f) & { return add(mouse_down(button, std::move(f))); }
    template <class F>
    D on_mouse_down(MouseButton button, F f) && { return std::move(add(mouse_down(button, std::move(f)))); }
    // Any button pressed over the element, seen before the elements inside it (capture phase).
    template <class F>
    D& capture_any_mouse_down(F f) & { return add(capture_down(std::move(f))); }
    template <class F>
    D capture_any_mouse_down(F f) && { return std::move(add(capture_down(std::move(f)))); }
    // Released over the element (bubble phase).
    template <class F>
    D& on_mouse_up(MouseButton button, F f) & { return add(mouse_up(button, std::move(f))); }
    template <class F>
    D on_mouse_up(MouseButton button, F f) && { return std::move(add(mouse_up(button, std::move(f)))); }
    // Any button pressed outside the element's bounds (capture phase, before any element under
    // the pointer hears of it).
    template <class F>
    D& on_mouse_down_out(F f) & { return add(down_out(std::move(f))); }
    template <class F>
    D on_mouse_down_out(F f) && { return std::move(add(down_out(std::move(f)))); }
    // Released outside the element's bounds (capture phase).
    template <class F>
    D& on_mouse_up_out(MouseButton button, F f) & { return add(up_out(button, std::move(f))); }
    template <class F>
    D on_mouse_up_out(MouseButton button, F f) && { return std::move(add(up_out(button, std::move(f)))); }
    // The pointer moved over the element, with or without buttons held (bubble phase).
    template <class F>
    D& on_mouse_move(F f) & { return add(mouse_move(std::move(f))); }
    template <class F>
    D on_mouse_move(F f) && { return std::move(add(mouse_move(std::move(f)))); }
    // Any mouse event in either phase; the listener tests position and phase itself.
    D& on_mouse_event(ElementMouseListener l) & { return add(std::move(l)); }
    D on_mouse_event(ElementMouseListener l) && { return std::move(add(std::move(l))); }

    // Left press and release both over the element. The element needs an id: the press is
    // remembered under it until the release.
    D& on_click(ClickListener l) & { return add_click(std::move(l)); }
    D on_click(ClickListener l) && { return std::move(add_click(std::move(l))); }

    // The element holds the handle's focus: a press on it focuses the handle (the innermost
    // tracking element wins), and it lies on the focus path while the handle is focused.
    D& track_focus(const FocusHandle& handle) & { return set_focus(handle); }
    D track_focus(const FocusHandle& handle) && { return std::move(set_focus(handle)); }

    // f(const A&, Window&, App&) when A is dispatched along a focus path through this element
    // (bubble phase).
    template <ActionType A, class F>
    D& on_action(F f) & { return add(bubble_action<A>(std::move(f))); }
    template <ActionType A, class F>
    D on_action(F f) && { return std::move(add(bubble_action<A>(std::move(f)))); }
    // f(const A&, Window&, App&) on the way down to the focused element (capture phase); the
    // action goes on unless f stops it.
    template <ActionType A, class F>
    D& capture_action(F f) & { return add(capture_action_entry<A>(std::move(f))); }
    template <ActionType A, class F>
    D capture_action(F f) && { return std::move(add(capture_action_entry<A>(std::move(f)))); }

private:
    D& self() { return static_cast<D&>(*this); }
    D& add(ElementMouseListener l) {
        self().interactivity().input.mouse.push_back(std::move(l));
        return self();
    }
    D& add(ActionListenerEntry e) {
        self().interactivity().input.actions.push_back(std::move(e));
        return self();
    }
    D& add_click(ClickListener l) {
        self().interactivity().input.click.push_back(std::move(l));
        return self();
    }
    D& set_focus(const FocusHandle& handle) {
        self().interactivity().input.focus = handle;
        return self();
    }

    template <class F>
    static ElementMouseListener mouse_down(MouseButton button, F f) {
        return [button, f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* down = std::get_if<MouseDownEvent>(&e);
            if (down && phase == DispatchPhase::Bubble && down->button == button && w.is_hovered(h.id)) f(*down, w, app);
        };
    }
    template <class F>
    static ElementMouseListener capture_down(F f) {
        return [f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* down = std::get_if<MouseDownEvent>(&e);
            if (down && phase == DispatchPhase::Capture && w.is_hovered(h.id)) f(*down, w, app);
        };
    }
    template <class F>
    static ElementMouseListener mouse_up(MouseButton button, F f) {
        return [button, f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* up = std::get_if<MouseUpEvent>(&e);
            if (up && phase == DispatchPhase::Bubble && up->button == button && w.is_hovered(h.id)) f(*up, w, app);
        };
    }
    template <class F>
    static ElementMouseListener down_out(F f) {
        return [f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* down = std::get_if<MouseDownEvent>(&e);
            if (down && phase == DispatchPhase::Capture && !h.bounds.contains(down->position)) f(*down, w, app);
        };
    }
    template <class F>
    static ElementMouseListener up_out(MouseButton button, F f) {
        return [button, f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* up = std::get_if<MouseUpEvent>(&e);
            if (up && phase == DispatchPhase::Capture && up->button == button && !h.bounds.contains(up->position))
                f(*up, w, app);
        };
    }
    template <class F>
    static ElementMouseListener mouse_move(F f) {
        return [f = std::move(f)](const MouseEvent& e, DispatchPhase phase, const Hitbox& h, Window& w, App& app) {
            const auto* move = std::get_if<MouseMoveEvent>(&e);
            if (move && phase == DispatchPhase::Bubble && w.is_hovered(h.id)) f(*move, w, app);
        };
    }
    template <ActionType A, class F>
    static ActionListenerEntry bubble_action(F f) {
        return {typeid(A), [f = std::move(f)](const Action& a, DispatchPhase phase, Window& w, App& app) {
                    if (phase != DispatchPhase::Bubble) return;
                    app.stop_propagation();
                    f(static_cast<const A&>(a), w, app);
                }};
    }
    template <ActionType A, class F>
    static ActionListenerEntry capture_action_entry(F f) {
        return {typeid(A), [f = std::move(f)](const Action& a, DispatchPhase phase, Window& w, App& app) {
                    if (phase == DispatchPhase::Capture) f(static_cast<const A&>(a), w, app);
                }};
    }
};

}  // namespace kit
