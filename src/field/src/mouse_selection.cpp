// Placing the caret and selecting with the mouse, and the hit test they share.
#include <algorithm>

#include "field/display.h"
#include "field/field.h"
#include "field/utf8.h"

namespace vorn {

std::size_t Field::index_for_mouse_position(kit::Point point) const {
    if (!last_bounds || !last_layout || content->empty()) return 0;
    if (point.y < last_bounds->top()) return 0;
    if (point.y > last_bounds->bottom()) return content->size();
    const std::size_t index = closest_index_for_x(*last_layout, point.x - last_bounds->left());
    // The layout is the last paint's; the content may have changed since. Stay on a character.
    const std::string_view text = *content;
    return character_start(text, std::min(content_offset(text, index, masked), text.size()));
}

void Field::mouse_pressed(const kit::MouseDownEvent& event, kit::Window& window,
                          kit::Context<Field>& cx) {
    window.focus(focus_handle);
    is_selecting = true;
    const std::size_t offset = index_for_mouse_position(event.position);
    if (event.modifiers.shift)
        select_to(offset, cx);
    else
        move_to(offset, cx);
    cx.notify();
}

void Field::mouse_moved(const kit::MouseMoveEvent& event, kit::Context<Field>& cx) {
    if (!is_selecting) return;
    select_to(index_for_mouse_position(event.position), cx);
    cx.notify();
}

void Field::toggle_reveal(kit::Context<Field>& cx) {
    masked = !masked;
    cx.notify();
}

}  // namespace vorn
