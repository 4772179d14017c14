// What each keyboard action does to the field: caret steps by grapheme, selection, deletion and
// the clipboard.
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
    TextModel::backspace();
    edited(cx);
}

void Field::delete_next(kit::Context<Field>& cx) {
    TextModel::delete_next();
    edited(cx);
}

void Field::left(kit::Context<Field>& cx) {
    TextModel::left();
    moved(cx);
}

void Field::right(kit::Context<Field>& cx) {
    TextModel::right();
    moved(cx);
}

void Field::select_left(kit::Context<Field>& cx) {
    TextModel::select_left();
    cx.notify();
}

void Field::select_right(kit::Context<Field>& cx) {
    TextModel::select_right();
    cx.notify();
}

void Field::home(kit::Context<Field>& cx) {
    TextModel::home();
    moved(cx);
}

void Field::end(kit::Context<Field>& cx) {
    TextModel::end();
    moved(cx);
}

void Field::select_all(kit::Context<Field>& cx) {
    TextModel::select_all();
    moved(cx);
}

void Field::paste(kit::Context<Field>& cx) {
    const std::optional<kit::ClipboardItem> item = cx.app().read_from_clipboard();
    std::optional<std::string> text = item ? item->text() : std::nullopt;
    if (text && TextModel::paste(std::move(*text))) edited(cx);
}

void Field::copy(kit::Context<Field>& cx) const {
    if (masked || selected_range.empty()) return;
    cx.app().write_to_clipboard(kit::ClipboardItem::from_text(std::string(selected_text())));
}

void Field::cut(kit::Context<Field>& cx) {
    if (masked || selected_range.empty()) return;
    copy(cx);
    TextModel::replace_text(std::nullopt, "");
    edited(cx);
}

}  // namespace vorn
