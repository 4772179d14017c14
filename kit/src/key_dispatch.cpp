// Keystrokes and actions along the focus path: bindings by precedence, then capture from the
// root, bubble from the focused element, and the app-wide listeners around both.
#include "input_state.h"

namespace kit {

namespace {

// Restores the app's propagation flag after a dispatch that may run inside another one.
class PropagationScope {
public:
    explicit PropagationScope(App& app) : app_(app), outer_(app.propagating()) { app_.propagate(); }
    ~PropagationScope() {
        if (outer_) app_.propagate(); else app_.stop_propagation();
    }
    PropagationScope(const PropagationScope&) = delete;
    PropagationScope& operator=(const PropagationScope&) = delete;

private:
    App& app_;
    bool outer_;
};

}  // namespace

bool Window::dispatch_action(const AnyAction& action) {
    const std::shared_ptr<const InputState::Frame> frame = input_->last;
    const std::vector<std::size_t> path = input_->focus_path();
    const std::type_index type = action.type();
    const std::vector<GlobalActionListener>* global = app_->action_listeners(type);
    // Copies: a listener may add listeners while the action is under way.
    const std::vector<GlobalActionListener> globals = global ? *global : std::vector<GlobalActionListener>{};

    PropagationScope scope(*app_);
    app_->begin_update();
    struct EndUpdate {
        App& app;
        ~EndUpdate() { app.end_update(); }
    } end_update{*app_};

    for (const GlobalActionListener& l : globals) {
        l(action.get(), DispatchPhase::Capture, *app_);
        if (!app_->propagating()) return true;
    }
    for (std::size_t n : path) {
        for (const ActionListenerEntry& e : frame->nodes[n].actions) {
            if (e.type != type) continue;
            e.listener(action.get(), DispatchPhase::Capture, *this, *app_);
            if (!app_->propagating()) return true;
        }
    }
    for (auto n = path.rbegin(); n != path.rend(); ++n) {
        for (const ActionListenerEntry& e : frame->nodes[*n].actions) {
            if (e.type != type) continue;
            e.listener(action.get(), DispatchPhase::Bubble, *this, *app_);
            if (!app_->propagating()) return true;
        }
    }
    for (const GlobalActionListener& l : globals) {
        l(action.get(), DispatchPhase::Bubble, *app_);
        if (!app_->propagating()) return true;
    }
    return false;
}

bool Window::dispatch_keystroke(const Keystroke& keystroke, std::string_view text) {
    // Behind held input, a key waits its turn: its bindings may read what the held text changes.
    if (!input_->held.empty()) {
        input_->hold(HeldKeystroke{keystroke, std::string(text)});
        return true;
    }
    return dispatch_keystroke_now(keystroke, text);
}

bool Window::dispatch_keystroke_now(const Keystroke& keystroke, std::string_view text) {
    // A binding whose action nobody takes leaves the keystroke to the next one.
    for (const KeyBinding* binding : app_->keymap().bindings_for(keystroke, key_contexts()))
        if (dispatch_action(binding->action())) return true;
    if (text.empty()) return false;
    if (input_->text_target_unknown()) {
        input_->hold(HeldText{std::string(text)});
        return true;
    }
    return insert_typed_text(text);
}

bool Window::insert_typed_text(std::string_view text) {
    InputHandler* handler = input_handler();
    if (!handler) return false;
    app_->begin_update();
    handler->replace_text_in_range(std::nullopt, text, *this, *app_);
    app_->end_update();
    return true;
}

}  // namespace kit
