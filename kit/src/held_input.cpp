// Input held back after a focus change: let go once a frame has shown whether the new focus
// takes text, in the order it came.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "input_state.h"

namespace kit {

void Window::release_held_input() {
    InputState& in = *input_;
    while (!in.held.empty() && !in.text_target_unknown()) {
        HeldInput next = std::move(in.held.front());
        in.held.pop_front();
        const std::size_t waiting = in.held.size();
        std::visit(
            [&](auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, HeldKeystroke>)
                    dispatch_keystroke_now(item.keystroke, item.text);
                else if constexpr (std::is_same_v<T, HeldText>)
                    insert_typed_text(item.text);
                else
                    apply_composition_edit(*this, item);
            },
            next);
        // A binding moved the focus before the item's text was typed: that text now waits for
        // the next frame, ahead of what came after it.
        std::rotate(in.held.begin(), in.held.begin() + static_cast<std::ptrdiff_t>(waiting), in.held.end());
    }
}

}  // namespace kit
