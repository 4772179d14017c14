// Mouse dispatch over the last frame: the hit test that decides hover, the capture phase in
// paint order, the bubble phase back, and the cursor of the hitbox under the pointer.
#include <QCursor>
#include <QWindow>
#include <unordered_set>

#include "input_state.h"
#include "window_impl.h"

namespace kit {

namespace {

Qt::CursorShape to_qt(Cursor c) {
    switch (c) {
        case Cursor::Arrow: return Qt::ArrowCursor;
        case Cursor::PointingHand: return Qt::PointingHandCursor;
        case Cursor::IBeam: return Qt::IBeamCursor;
        case Cursor::Move: return Qt::SizeAllCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace

bool Window::update_hover() {
    Impl& f = *impl_;
    std::unordered_set<HitboxId> hovered;
    if (mouse_position_) {
        // Topmost first; a hitbox that blocks the mouse hides everything beneath it.
        for (auto it = f.hitboxes.rbegin(); it != f.hitboxes.rend(); ++it) {
            if (!it->bounds.contains(*mouse_position_)) continue;
            hovered.insert(it->id);
            if (it->behavior == HitboxBehavior::BlockMouse) break;
        }
    }
    const bool changed = hovered != f.hovered;
    f.hovered = std::move(hovered);
    return changed;
}

void Window::on_mouse_event(MouseListener listener) { input_->next.mouse.push_back(std::move(listener)); }

void Window::set_cursor_style(Cursor cursor, HitboxId hitbox) { input_->next.cursors.emplace_back(hitbox, cursor); }

void Window::set_pending_click(GlobalElementId id, const MouseDownEvent& down) { input_->pending_clicks[id] = down; }

std::optional<MouseDownEvent> Window::pending_click(GlobalElementId id) const {
    auto it = input_->pending_clicks.find(id);
    if (it == input_->pending_clicks.end()) return std::nullopt;
    return it->second;
}

bool Window::take_press_focus() { return !std::exchange(input_->press_focus_taken, true); }
bool Window::take_press_state() { return !std::exchange(input_->press_state_taken, true); }

void Window::dispatch_mouse_event(const MouseEvent& event) {
    // Behind held keys a pointer event waits its turn: a click's focus must not overtake them.
    if (!input_->held.empty()) {
        input_->hold(HeldPointer{event});
        return;
    }
    dispatch_mouse_event_now(event);
}

void pointer_left(Window& window, InputState& input) {
    if (!input.held.empty()) input.hold(HeldPointer{});
    else pointer_left_now(window);
}

void pointer_left_now(Window& window) {
    window.set_mouse_position(std::nullopt);
    window.refresh();
}

void Window::dispatch_mouse_event_now(const MouseEvent& event) {
    mouse_position_ = position_of(event);
    const bool hover_changed = update_hover();
    InputState& in = *input_;
    in.press_focus_taken = in.press_state_taken = false;
    // The listeners of the frame the user saw, even if a listener draws a new one.
    const std::shared_ptr<const InputState::Frame> frame = in.last;

    const bool outer_propagate = app_->propagating();
    app_->propagate();
    app_->begin_update();
    for (const MouseListener& l : frame->mouse) {
        l(event, DispatchPhase::Capture, *this, *app_);
        if (!app_->propagating()) break;
    }
    if (app_->propagating()) {
        for (auto it = frame->mouse.rbegin(); it != frame->mouse.rend(); ++it) {
            (*it)(event, DispatchPhase::Bubble, *this, *app_);
            if (!app_->propagating()) break;
        }
    }
    if (std::holds_alternative<MouseUpEvent>(event)) {
        // A release ends every press: clicks that did not complete are dropped.
        in.pending_clicks.clear();
        if (pressed_) {
            pressed_.reset();
            refresh();
        }
    }
    app_->end_update();
    if (outer_propagate) app_->propagate(); else app_->stop_propagation();

    if (hover_changed) refresh();
    apply_cursor(*this, in);
}

void Window::begin_input_frame() {
    input_->next = InputState::Frame{};
    input_->next.focus = input_->focused;
    input_->node_stack.assign(1, 0);
}

void Window::end_input_frame() {
    const bool had_handler = input_->last->handler != nullptr;
    input_->last = std::make_shared<InputState::Frame>(std::move(input_->next));
    input_->next = InputState::Frame{};
    apply_cursor(*this, *input_);
    if (had_handler || input_->last->handler) update_input_method(*this, *input_);
}

void apply_cursor(Window& window, InputState& input) {
    std::optional<Cursor> cursor;
    for (auto it = input.last->cursors.rbegin(); it != input.last->cursors.rend(); ++it) {
        if (window.is_hovered(it->first)) {
            cursor = it->second;
            break;
        }
    }
    if (cursor == input.applied_cursor) return;
    input.applied_cursor = cursor;
    if (cursor) window.native_window()->setCursor(QCursor(to_qt(*cursor)));
    else window.native_window()->unsetCursor();
}

}  // namespace kit
