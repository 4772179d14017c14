// Input held back while a frame has yet to show whether the focus takes text: what each item
// is, the focus it came for, and the queue that keeps the items in order within a memory budget.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "kit/focus.h"
#include "kit/input.h"
#include "kit/keystroke.h"

namespace kit {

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
// A pointer event that came behind held keys, so that a click cannot overtake them; none when
// the pointer left the window.
struct HeldPointer {
    std::optional<MouseEvent> event;
};

struct HeldInput {
    std::variant<HeldKeystroke, HeldText, CompositionEdit, HeldPointer> input;
    // The focus when it came: keys and text are for that element and no other. A pointer event
    // goes where it lands whatever the focus.
    std::optional<FocusId> target;
};

// Held input in the order it came.
class HeldQueue {
public:
    // What the queue may take, in bytes: each item's texts and its own size. Far more than anyone
    // types between two frames; whatever would go beyond it is dropped.
    static constexpr std::size_t byte_limit = std::size_t{1} << 20;

    bool empty() const { return items_.empty(); }
    std::size_t bytes() const { return bytes_; }
    // Keeps `item` behind the others, or drops it when it would not fit.
    void push(HeldInput item);
    HeldInput pop();
    // Puts `later` behind everything here.
    void append(HeldQueue&& later);
    // Input for `from` came after an item that moved the focus from there to `to`: the element
    // it was typed for is the one that item gave the focus to.
    void follow(std::optional<FocusId> from, std::optional<FocusId> to);

private:
    std::deque<HeldInput> items_;
    std::size_t bytes_ = 0;
};

}  // namespace kit
