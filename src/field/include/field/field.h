// The single-line text input: its text model (text_model.h) with what the window adds to it:
// input-method composition bounds, masking, error mark, caret blink, focus, and the drawn line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field/text_model.h"
#include "kit/context.h"
#include "kit/element.h"
#include "kit/executor.h"
#include "kit/focus.h"
#include "kit/geometry.h"
#include "kit/input.h"
#include "kit/input_handler.h"
#include "kit/text_system.h"

namespace vorn {

// How long the caret stays in each phase of its blink.
inline constexpr std::chrono::milliseconds kCursorBlinkInterval{530};

// The text model's edits, each with the redraw, error mark and blink the field's rules give it.
// Offsets in selected_range and marked_range are bytes of content, on character boundaries.
struct Field : TextModel {
    SharedString placeholder;
    std::optional<kit::ShapedLine> last_layout{};
    kit::FocusHandle focus_handle;
    std::optional<kit::Task> blink_task{};
    std::uint64_t focus_epoch = 0;
    std::optional<kit::Bounds> last_bounds{};
    bool masked = false;
    bool masked_initially = false;
    bool has_error = false;
    bool is_selecting = false;
    bool was_focused = false;
    bool cursor_visible = true;

    Field(std::string_view placeholder, bool masked, kit::FocusHandle focus);

    // Nothing is drawn or started until the view first renders it.
    static Field make(std::string_view placeholder, bool masked, kit::Context<Field>& cx);

    // Places the caret, dropping any selection, and restarts the blink.
    void move_to(std::size_t offset, kit::Context<Field>& cx);
    // Moves the caret end of the selection, keeping the anchor; the blink goes on undisturbed.
    void select_to(std::size_t offset, kit::Context<Field>& cx);
    // Replaces `range`, else the composition, else the selection, with `text`; the caret ends up
    // after it and the error mark is cleared.
    void replace_text(std::optional<Utf16Range> range, std::string_view text,
                      kit::Context<Field>& cx);
    // Shows the caret; while focused, the next blink comes one full interval from now.
    void restart_cursor_blink(kit::Context<Field>& cx);

    // Empties the input and masks it again if it was made masked.
    void clear(kit::Context<Field>& cx);
    void set_error(bool error, kit::Context<Field>& cx);

    // The keyboard actions (field_actions.cpp), one per action of actions.h.
    void backspace(kit::Context<Field>& cx);
    void delete_next(kit::Context<Field>& cx);
    void left(kit::Context<Field>& cx);
    void right(kit::Context<Field>& cx);
    void select_left(kit::Context<Field>& cx);
    void select_right(kit::Context<Field>& cx);
    void home(kit::Context<Field>& cx);
    void end(kit::Context<Field>& cx);
    void select_all(kit::Context<Field>& cx);
    // At most kMaxPasteBytes of clipboard text; line feeds become spaces.
    void paste(kit::Context<Field>& cx);
    // Copy and Cut never let a masked text out.
    void copy(kit::Context<Field>& cx) const;
    void cut(kit::Context<Field>& cx);

    // The field's view (field_view.cpp): the framed row, its ring, text box and reveal toggle.
    kit::AnyElement render(kit::Window& window, kit::Context<Field>& cx);

    // The mouse (mouse_selection.cpp). The byte offset of the content nearest to a window point,
    // read from the last paint; 0 before it.
    std::size_t index_for_mouse_position(kit::Point point) const;
    // A left press: focus, then place the caret, or extend the selection with shift held.
    void mouse_pressed(const kit::MouseDownEvent& event, kit::Window& window,
                       kit::Context<Field>& cx);
    // While a drag selection lasts, the caret end follows the pointer.
    void mouse_moved(const kit::MouseMoveEvent& event, kit::Context<Field>& cx);
    void end_mouse_selection() { is_selecting = false; }
    void toggle_reveal(kit::Context<Field>& cx);

    // The platform's text input (input_bridge.cpp; the reads and end_composition, which
    // redraws nothing, are the text model's). Inserts `text` as the new composition; `selected`
    // counts within it.
    void compose_text(std::optional<Utf16Range> range, std::string_view text,
                      std::optional<Utf16Range> selected, kit::Context<Field>& cx);
    // Where the range was drawn by the last paint, within the text element's rectangle.
    std::optional<kit::Bounds> bounds_of_utf16_range(Utf16Range range, kit::Bounds element) const;
    std::optional<std::size_t> utf16_index_at_point(kit::Point point) const;

private:
    // After every change of the text: the error mark goes, the blink restarts, a redraw.
    void edited(kit::Context<Field>& cx);
    // After every caret placement: the blink restarts, a redraw.
    void moved(kit::Context<Field>& cx);
};

}  // namespace vorn
