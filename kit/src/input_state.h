// A window's input state: what the last frame left for dispatch (mouse listeners, the tree of
// key contexts, focus handles and action listeners, cursors, the text input handler) and what
// lasts across frames (focus, presses waiting for their release).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "held_input.h"
#include "kit/window.h"

class QEvent;
class QInputMethodEvent;
class QInputMethodQueryEvent;

namespace kit {

struct DispatchNode {
    std::size_t parent = 0;
    std::optional<std::string> key_context;
    std::optional<FocusId> focus;
    std::vector<ActionListenerEntry> actions;
};

struct InputState {
    struct Frame {
        // The focus when the frame was built; its handler, if any, is below.
        std::optional<FocusId> focus;
        std::vector<Window::MouseListener> mouse;
        std::vector<DispatchNode> nodes{DispatchNode{}};  // node 0: the window itself
        std::vector<std::pair<HitboxId, Cursor>> cursors;
        std::shared_ptr<InputHandler> handler;
        FocusId handler_focus = 0;
    };
    Frame next;   // being built by the frame in progress
    std::shared_ptr<const Frame> last = std::make_shared<Frame>();
    std::vector<std::size_t> node_stack;

    std::optional<FocusId> focused;
    std::unordered_map<GlobalElementId, MouseDownEvent> pending_clicks;
    bool press_focus_taken = false;
    bool press_state_taken = false;
    std::optional<Cursor> applied_cursor;
    bool input_method_enabled = false;
    bool input_method_hidden = false;

    // Keys, input-method and pointer events that came after the focus had moved, before a frame
    // showed whether the new focus takes text, and whatever came behind them. They wait, in
    // order, for that frame.
    HeldQueue held;

    // Whether no frame has been built since the focus moved, so whether the focused element
    // takes text is not known yet.
    bool text_target_unknown() const { return focused && focused != last->focus; }
    // Whether input that may type must wait now.
    bool holds_input() const { return !held.empty() || text_target_unknown(); }
    // Holds input for the element focused now.
    template <class Input>
    void hold(Input input) {
        held.push({std::move(input), focused});
    }

    // The nodes from the root to the focused one (just the root when the focused element was
    // not drawn).
    std::vector<std::size_t> focus_path() const;
};

// Qt's mouse, key and input-method events for the window; false for any other event.
bool handle_platform_input(Window& window, InputState& input, QEvent* event);
// Answers Qt's input-method query from the focused input handler.
void answer_input_method_query(Window& window, InputState& input, QInputMethodQueryEvent& query);
void apply_input_method_event(Window& window, InputState& input, const QInputMethodEvent& event);
// The edit to the focused input handler that an input-method event stands for.
void apply_composition_edit(Window& window, const CompositionEdit& edit);

// The pointer left the window: nothing is hovered from the next frame on. Behind held input it
// waits its turn like any pointer event.
void pointer_left(Window& window, InputState& input);
void pointer_left_now(Window& window);
// Applies the cursor of the topmost hovered hitbox that asks for one.
void apply_cursor(Window& window, InputState& input);
// Tells the platform's input method that the text input target may have changed.
void update_input_method(Window& window, InputState& input);

}  // namespace kit
