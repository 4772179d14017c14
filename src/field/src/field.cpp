// The field's edits with their redraws, and its caret blink.
#include "field/field.h"

namespace vorn {

Field::Field(std::string_view placeholder, bool masked, kit::FocusHandle focus)
    : placeholder(std::make_shared<const std::string>(placeholder)),
      focus_handle(std::move(focus)),
      masked(masked),
      masked_initially(masked) {}

Field Field::make(std::string_view placeholder, bool masked, kit::Context<Field>& cx) {
    return Field(placeholder, masked, cx.focus_handle());
}

void Field::edited(kit::Context<Field>& cx) {
    has_error = false;
    restart_cursor_blink(cx);
    cx.notify();
}

void Field::moved(kit::Context<Field>& cx) {
    restart_cursor_blink(cx);
    cx.notify();
}

void Field::move_to(std::size_t offset, kit::Context<Field>& cx) {
    place_caret(offset);
    moved(cx);
}

void Field::select_to(std::size_t offset, kit::Context<Field>& cx) {
    TextModel::select_to(offset);
    cx.notify();
}

void Field::replace_text(std::optional<Utf16Range> range, std::string_view text,
                         kit::Context<Field>& cx) {
    TextModel::replace_text(range, text);
    edited(cx);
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
    TextModel::clear();
    masked = masked || masked_initially;
    cx.notify();
}

void Field::set_error(bool error, kit::Context<Field>& cx) {
    has_error = error;
    cx.notify();
}

}  // namespace vorn
