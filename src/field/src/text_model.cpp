// The field's text and its edits.
#include "field/text_model.h"

#include <algorithm>
#include <utility>

#include "field/grapheme.h"
#include "field/utf16.h"
#include "field/utf8.h"

namespace vorn {
namespace {

const SharedString& empty_string() {
    static const SharedString empty = std::make_shared<const std::string>();
    return empty;
}

// The platform may hand a range whose end lies before its start: it stands for the text between
// the two ends, as a range the right way round does.
ByteRange ordered(ByteRange range) {
    if (range.end < range.start) std::swap(range.start, range.end);
    return range;
}

}  // namespace

TextModel::TextModel() : content(empty_string()) {}

std::size_t TextModel::next_grapheme_boundary(std::size_t offset) const {
    return vorn::next_grapheme_boundary(*content, offset);
}

std::size_t TextModel::previous_grapheme_boundary(std::size_t offset) const {
    return vorn::previous_grapheme_boundary(*content, offset);
}

Utf16Range TextModel::to_utf16_range(ByteRange range) const {
    return vorn::to_utf16_range(*content, range);
}

ByteRange TextModel::to_byte_range(Utf16Range range) const {
    return vorn::to_byte_range(*content, range);
}

void TextModel::place_caret(std::size_t offset) {
    // A hit test may read a layout older than the content; never let an offset leave the text.
    offset = std::min(offset, content->size());
    selected_range = {offset, offset};
}

void TextModel::select_to(std::size_t offset) {
    offset = std::min(offset, content->size());
    (selection_reversed ? selected_range.start : selected_range.end) = offset;
    if (selected_range.end < selected_range.start) {
        std::swap(selected_range.start, selected_range.end);
        selection_reversed = !selection_reversed;
    }
}

ByteRange TextModel::splice(std::optional<Utf16Range> range, std::string_view text) {
    ByteRange replaced = ordered(range ? to_byte_range(*range) : marked_range.value_or(selected_range));
    std::string next;
    next.reserve(content->size() + text.size());
    next.append(*content, 0, replaced.start);
    const std::size_t inserted = append_mended_utf8(next, text);
    next.append(*content, replaced.end);
    content = std::make_shared<const std::string>(std::move(next));
    return {replaced.start, replaced.start + inserted};
}

void TextModel::replace_text(std::optional<Utf16Range> range, std::string_view text) {
    const std::size_t caret = splice(range, text).end;
    selected_range = {caret, caret};
    marked_range.reset();
}

void TextModel::compose_text(std::optional<Utf16Range> range, std::string_view text,
                             std::optional<Utf16Range> selected) {
    const ByteRange inserted = splice(range, text);
    if (inserted.empty())
        marked_range.reset();
    else
        marked_range = inserted;
    if (selected) {
        const std::string_view composed(content->data() + inserted.start, inserted.end - inserted.start);
        const ByteRange within = ordered(vorn::to_byte_range(composed, *selected));
        selected_range = {inserted.start + within.start, inserted.start + within.end};
    } else {
        selected_range = {inserted.end, inserted.end};
    }
}

void TextModel::clear() {
    content = empty_string();
    marked_range.reset();
    selected_range = {};
}

void TextModel::backspace() {
    if (selected_range.empty()) select_to(previous_grapheme_boundary(caret_offset()));
    replace_text(std::nullopt, "");
}

void TextModel::delete_next() {
    if (selected_range.empty()) select_to(next_grapheme_boundary(caret_offset()));
    replace_text(std::nullopt, "");
}

void TextModel::left() {
    place_caret(selected_range.empty() ? previous_grapheme_boundary(caret_offset())
                                       : selected_range.start);
}

void TextModel::right() {
    place_caret(selected_range.empty() ? next_grapheme_boundary(caret_offset())
                                       : selected_range.end);
}

void TextModel::select_left() {
    select_to(previous_grapheme_boundary(caret_offset()));
}

void TextModel::select_right() {
    select_to(next_grapheme_boundary(caret_offset()));
}

void TextModel::home() {
    place_caret(0);
}

void TextModel::end() {
    place_caret(content->size());
}

void TextModel::select_all() {
    place_caret(0);
    select_to(content->size());
}

bool TextModel::paste(std::string text) {
    if (text.size() > kMaxPasteBytes) return false;
    std::replace(text.begin(), text.end(), '\n', ' ');
    replace_text(std::nullopt, text);
    return true;
}

std::string_view TextModel::selected_text() const {
    return std::string_view(*content).substr(selected_range.start,
                                             selected_range.end - selected_range.start);
}

kit::Utf16Selection TextModel::selection_utf16() const {
    return {to_utf16_range(selected_range), selection_reversed};
}

std::optional<Utf16Range> TextModel::composition_utf16() const {
    if (!marked_range) return std::nullopt;
    return to_utf16_range(*marked_range);
}

std::string TextModel::text_in_utf16_range(Utf16Range range,
                                           std::optional<Utf16Range>& adjusted) const {
    const ByteRange bytes = ordered(to_byte_range(range));
    adjusted = to_utf16_range(bytes);
    return content->substr(bytes.start, bytes.end - bytes.start);
}

}  // namespace vorn
