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
#include "kit/text_system.h"

namespace vorn {

// Immutable once built; every edit makes a new one, so readers may keep the old one.
using SharedString = std::shared_ptr<const std::string>;

// How long the caret stays in each phase of its blink.
inline constexpr std::chrono::milliseconds kCursorBlinkInterval{530};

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

    // The field's view, embedded by the forms.
    kit::AnyElement render(kit::Window& window, kit::Context<Field>& cx);

    std::size_t caret_offset() const { return selection_reversed ? selected_range.start : selected_range.end; }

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
    void replace_text(std::optional<Utf16Range> range, std::string_view text, kit::Context<Field>& cx);
    // Shows the caret; while focused, the next blink comes one full interval from now.
    void restart_cursor_blink(kit::Context<Field>& cx);

    // Empties the input and masks it again if it was made masked.
    void clear(kit::Context<Field>& cx);
    void set_error(bool error, kit::Context<Field>& cx);
};

}  // namespace vorn
