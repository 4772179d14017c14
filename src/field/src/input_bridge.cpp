// The field's side of the platform's text input: the protocol counts UTF-16 code units, the
// field bytes; positions on the drawn line go through the masked mapping.
#include <string>

#include "field/display.h"
#include "field/field.h"
#include "field/utf16.h"

namespace vorn {

kit::Utf16Selection Field::selection_utf16() const {
    return {to_utf16_range(selected_range), selection_reversed};
}

std::optional<Utf16Range> Field::composition_utf16() const {
    if (!marked_range) return std::nullopt;
    return to_utf16_range(*marked_range);
}

std::string Field::text_in_utf16_range(Utf16Range range,
                                       std::optional<Utf16Range>& adjusted) const {
    const ByteRange bytes = to_byte_range(range);
    adjusted = to_utf16_range(bytes);
    return content->substr(bytes.start, bytes.end - bytes.start);
}

void Field::compose_text(std::optional<Utf16Range> range, std::string_view text,
                         std::optional<Utf16Range> selected, kit::Context<Field>& cx) {
    const std::size_t s = splice(range, text, cx).start;
    if (text.empty())
        marked_range.reset();
    else
        marked_range = ByteRange{s, s + text.size()};
    if (selected) {
        const ByteRange within = vorn::to_byte_range(text, *selected);
        selected_range = {s + within.start, s + within.end};
    } else {
        selected_range = {s + text.size(), s + text.size()};
    }
    cx.notify();
}

std::optional<kit::Bounds> Field::bounds_of_utf16_range(Utf16Range range,
                                                        kit::Bounds element) const {
    if (!last_layout) return std::nullopt;
    const ByteRange bytes = to_byte_range(range);
    const float start = last_layout->x_for_index(display_offset(*content, bytes.start, masked));
    const float end = last_layout->x_for_index(display_offset(*content, bytes.end, masked));
    return kit::Bounds{{element.left() + start, element.top()}, {end - start, element.size.height}};
}

std::optional<std::size_t> Field::utf16_index_at_point(kit::Point point) const {
    if (!last_bounds || !last_layout) return std::nullopt;
    const kit::Bounds& b = *last_bounds;
    if (point.x < b.left() || point.x > b.right() || point.y < b.top() || point.y > b.bottom())
        return std::nullopt;
    const std::optional<std::size_t> index = index_at_x(*last_layout, point.x - b.left());
    if (!index) return std::nullopt;
    return vorn::utf16_offset(*content, content_offset(*content, *index, masked));
}

}  // namespace vorn
