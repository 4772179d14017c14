// What each keyboard action does to the field: caret steps by grapheme, selection, deletion and
// the clipboard.
#include <algorithm>
#include <string>

#include "field/actions.h"
#include "field/field.h"
#include "field_root.h"

namespace vorn {
namespace {

// A handler that runs the field's own operation for action A.
template <class A, auto op>
void on(kit::Div& root, kit::Context<Field>& cx) {
    root.on_action<A>(cx.listener(
        [](Field& f, const A&, kit::Window&, kit::Context<Field>& fcx) { (f.*op)(fcx); }));
}

}  // namespace

void handle_field_actions(kit::Div& root, kit::Context<Field>& cx) {
    on<field::Backspace, &Field::backspace>(root, cx);
    on<field::Delete, &Field::delete_next>(root, cx);
    on<field::Left, &Field::left>(root, cx);
    on<field::Right, &Field::right>(root, cx);
    on<field::SelectLeft, &Field::select_left>(root, cx);
    on<field::SelectRight, &Field::select_right>(root, cx);
    on<field::SelectAll, &Field::select_all>(root, cx);
    on<field::Home, &Field::home>(root, cx);
    on<field::End, &Field::end>(root, cx);
    root.on_action<field::ShowCharacterPalette>(
        cx.listener([](Field&, const field::ShowCharacterPalette&, kit::Window& w,
                       kit::Context<Field>&) { w.show_character_palette(); }));
    on<field::Paste, &Field::paste>(root, cx);
    on<field::Cut, &Field::cut>(root, cx);
    on<field::Copy, &Field::copy>(root, cx);
}

void Field::backspace(kit::Context<Field>& cx) {
    if (selected_range.empty()) select_to(previous_grapheme_boundary(caret_offset()), cx);
    replace_text(std::nullopt, "", cx);
}

void Field::delete_next(kit::Context<Field>& cx) {
    if (selected_range.empty()) select_to(next_grapheme_boundary(caret_offset()), cx);
    replace_text(std::nullopt, "", cx);
}

void Field::left(kit::Context<Field>& cx) {
    move_to(
        selected_range.empty() ? previous_grapheme_boundary(caret_offset()) : selected_range.start,
        cx);
}

void Field::right(kit::Context<Field>& cx) {
    move_to(selected_range.empty() ? next_grapheme_boundary(caret_offset()) : selected_range.end,
            cx);
}

void Field::select_left(kit::Context<Field>& cx) {
    select_to(previous_grapheme_boundary(caret_offset()), cx);
}

void Field::select_right(kit::Context<Field>& cx) {
    select_to(next_grapheme_boundary(caret_offset()), cx);
}

void Field::home(kit::Context<Field>& cx) {
    move_to(0, cx);
}

void Field::end(kit::Context<Field>& cx) {
    move_to(content->size(), cx);
}

void Field::select_all(kit::Context<Field>& cx) {
    move_to(0, cx);
    select_to(content->size(), cx);
}

void Field::paste(kit::Context<Field>& cx) {
    const std::optional<kit::ClipboardItem> item = cx.app().read_from_clipboard();
    std::optional<std::string> text = item ? item->text() : std::nullopt;
    if (!text || text->size() > kMaxPasteBytes) return;
    std::replace(text->begin(), text->end(), '\n', ' ');
    replace_text(std::nullopt, *text, cx);
}

void Field::copy(kit::Context<Field>& cx) const {
    if (masked || selected_range.empty()) return;
    const std::string_view all = *content;
    cx.app().write_to_clipboard(kit::ClipboardItem::from_text(
        std::string(all.substr(selected_range.start, selected_range.end - selected_range.start))));
}

void Field::cut(kit::Context<Field>& cx) {
    if (masked || selected_range.empty()) return;
    copy(cx);
    replace_text(std::nullopt, "", cx);
}

}  // namespace vorn
