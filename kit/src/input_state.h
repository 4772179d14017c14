// A window's input state: what the last frame left for dispatch (mouse listeners, the tree of
// key contexts, focus handles and action listeners, cursors, the text input handler) and what
// lasts across frames (focus, presses waiting for their release).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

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

// What an input-method event asks of the text input, in Qt's terms: text to commit in place of
// a range relative to the caret, and the new composition with its caret.
struct CompositionEdit {
    std::string commit;
    int replacement_start = 0;
    int replacement_length = 0;
    std::string preedit;
    std::optional<int> preedit_caret;
};

// A keystroke that waits behind held input: its bindings are tried when it is let go.
struct HeldKeystroke {
    Keystroke keystroke;
    std::string text;
};
// Text whose keystroke no binding took.
struct HeldText {
    std::string text;
};
using HeldInput = std::variant<HeldKeystroke, HeldText, CompositionEdit>;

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

    // Keys and input-method events that came after the focus had moved, before a frame showed
    // whether the new focus takes text. They wait, in order, for that frame.
    std::deque<HeldInput> held;
    // Far more than anyone types between two frames; what comes beyond it is dropped.
    static constexpr std::size_t held_limit = 4096;

    // Whether no frame has been built since the focus moved, so whether the focused element
    // takes text is not known yet.
    bool text_target_unknown() const { return focused && focused != last->focus; }
    // Whether input that may type must wait now.
    bool holds_input() const { return !held.empty() || text_target_unknown(); }
    void hold(HeldInput input) {
        if (held.size() < held_limit) held.push_back(std::move(input));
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

// Applies the cursor of the topmost hovered hitbox that asks for one.
void apply_cursor(Window& window, InputState& input);
// Tells the platform's input method that the text input target may have changed.
void update_input_method(Window& window, InputState& input);

}  // namespace kit
