// The single-line text input's model: its text, selection, input-method composition, masking,
// error mark and caret blink, and the edits every action and text input goes through.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "field/text_range.h"
#include "kit/context.h"
#include "kit/element.h"
#include "kit/executor.h"
#include "kit/focus.h"
#include "kit/geometry.h"
#include "kit/input.h"
#include "kit/input_handler.h"
#include "kit/text_system.h"

namespace vorn {

// Immutable once built; every edit makes a new one, so readers may keep the old one.
using SharedString = std::shared_ptr<const std::string>;

// How long the caret stays in each phase of its blink.
inline constexpr std::chrono::milliseconds kCursorBlinkInterval{530};

// The most clipboard text a paste takes: a longer text is outside input that no username,
// password or recovery code needs, and its line is shaped again on every frame (in time that
// grows faster than its length: 4 KiB takes tens of milliseconds).
inline constexpr std::size_t kMaxPasteBytes = 1024;

struct Field {
    // Offsets in selected_range and marked_range are bytes of content, on character boundaries.
    SharedString content;
    SharedString placeholder;
    // The input method's composition: never empty, and gone after any replacement or clear.
    std::optional<ByteRange> marked_range{};
    std::optional<kit::ShapedLine> last_layout{};
    kit::FocusHandle focus_handle;
    std::optional<kit::Task> blink_task{};
    ByteRange selected_range{};
    std::uint64_t focus_epoch = 0;
    std::optional<kit::Bounds> last_bounds{};
    bool masked = false;
    bool masked_initially = false;
    bool has_error = false;
    // The caret is the start of selected_range rather than its end.
    bool selection_reversed = false;
    bool is_selecting = false;
    bool was_focused = false;
    bool cursor_visible = true;

    // Nothing is drawn or started until the view first renders it.
    static Field make(std::string_view placeholder, bool masked, kit::Context<Field>& cx);

    std::size_t caret_offset() const {
        return selection_reversed ? selected_range.start : selected_range.end;
    }

    std::size_t next_grapheme_boundary(std::size_t offset) const;
    std::size_t previous_grapheme_boundary(std::size_t offset) const;
    Utf16Range to_utf16_range(ByteRange range) const;
    ByteRange to_byte_range(Utf16Range range) const;

    // Places the caret, dropping any selection, and restarts the blink.
    void move_to(std::size_t offset, kit::Context<Field>& cx);
    // Moves the caret end of the selection, keeping the anchor; the blink goes on undisturbed.
    void select_to(std::size_t offset, kit::Context<Field>& cx);
    // Replaces `range`, else the composition, else the selection, with `text`; the caret ends up
    // after it and the error mark is cleared.
    void replace_text(std::optional<Utf16Range> range, std::string_view text,
                      kit::Context<Field>& cx);
    // Puts `text` in place of `range`, else the composition, else the selection, clears the
    // error mark and restarts the blink; returns the byte range replaced. Every edit starts here.
    ByteRange splice(std::optional<Utf16Range> range, std::string_view text,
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
    // Line feeds become spaces: the input holds one line.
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

    // The platform's text input, in UTF-16 code units (input_bridge.cpp).
    kit::Utf16Selection selection_utf16() const;
    std::optional<Utf16Range> composition_utf16() const;
    // The real text, even while masked; `adjusted` receives the range clamped to the content.
    std::string text_in_utf16_range(Utf16Range range, std::optional<Utf16Range>& adjusted) const;
    // Inserts `text` as the new composition; `selected` counts within it.
    void compose_text(std::optional<Utf16Range> range, std::string_view text,
                      std::optional<Utf16Range> selected, kit::Context<Field>& cx);
    // The composition becomes ordinary text; nothing is redrawn.
    void end_composition() { marked_range.reset(); }
    // Where the range was drawn by the last paint, within the text element's rectangle.
    std::optional<kit::Bounds> bounds_of_utf16_range(Utf16Range range, kit::Bounds element) const;
    std::optional<std::size_t> utf16_index_at_point(kit::Point point) const;
};

}  // namespace vorn
