// The field's edits and its caret blink.
#include "field/field.h"

#include <algorithm>
#include <utility>

#include "field/grapheme.h"
#include "field/utf16.h"

namespace vorn {
namespace {

const SharedString& empty_string() {
    static const SharedString empty = std::make_shared<const std::string>();
    return empty;
}

}  // namespace

Field Field::make(std::string_view placeholder, bool masked, kit::Context<Field>& cx) {
    return Field{
        .content = empty_string(),
        .placeholder = std::make_shared<const std::string>(placeholder),
        .focus_handle = cx.focus_handle(),
        .masked = masked,
        .masked_initially = masked,
    };
}

std::size_t Field::next_grapheme_boundary(std::size_t offset) const {
    return vorn::next_grapheme_boundary(*content, offset);
}

std::size_t Field::previous_grapheme_boundary(std::size_t offset) const {
    return vorn::previous_grapheme_boundary(*content, offset);
}

Utf16Range Field::to_utf16_range(ByteRange range) const {
    return vorn::to_utf16_range(*content, range);
}

ByteRange Field::to_byte_range(Utf16Range range) const {
    return vorn::to_byte_range(*content, range);
}

void Field::move_to(std::size_t offset, kit::Context<Field>& cx) {
    // A hit test may read a layout older than the content; never let an offset leave the text.
    offset = std::min(offset, content->size());
    selected_range = {offset, offset};
    restart_cursor_blink(cx);
    cx.notify();
}

void Field::select_to(std::size_t offset, kit::Context<Field>& cx) {
    offset = std::min(offset, content->size());
    (selection_reversed ? selected_range.start : selected_range.end) = offset;
    if (selected_range.end < selected_range.start) {
        std::swap(selected_range.start, selected_range.end);
        selection_reversed = !selection_reversed;
    }
    cx.notify();
}

ByteRange Field::splice(std::optional<Utf16Range> range, std::string_view text,
                        kit::Context<Field>& cx) {
    const ByteRange replaced =
        range ? to_byte_range(*range) : marked_range.value_or(selected_range);
    std::string next;
    next.reserve(content->size() + text.size());
    next.append(*content, 0, replaced.start).append(text).append(*content, replaced.end);
    content = std::make_shared<const std::string>(std::move(next));
    has_error = false;
    restart_cursor_blink(cx);
    return replaced;
}

void Field::replace_text(std::optional<Utf16Range> range, std::string_view text,
                         kit::Context<Field>& cx) {
    const std::size_t caret = splice(range, text, cx).start + text.size();
    selected_range = {caret, caret};
    marked_range.reset();
    cx.notify();
}

void Field::restart_cursor_blink(kit::Context<Field>& cx) {
    cursor_visible = true;
    if (!was_focused) {
        blink_task.reset();
        return;
    }
    // The timer holds only a weak handle: once the field is gone the update fails and the
    // timer stops.
    blink_task = cx.app().every(kCursorBlinkInterval, [field = cx.weak_entity()](kit::App& app) {
        return field.update(app, [](Field& f, kit::Context<Field>& fcx) {
            f.cursor_visible = !f.cursor_visible;
            fcx.notify();
        });
    });
}

void Field::clear(kit::Context<Field>& cx) {
    content = empty_string();
    masked = masked || masked_initially;
    marked_range.reset();
    selected_range = {};
    cx.notify();
}

void Field::set_error(bool error, kit::Context<Field>& cx) {
    has_error = error;
    cx.notify();
}

}  // namespace vorn
