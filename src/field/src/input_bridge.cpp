// The field's side of the platform's text input: the protocol counts UTF-16 code units, the
// field bytes; positions on the drawn line go through the masked mapping.
#include "field/display.h"
#include "field/field.h"
#include "field/utf16.h"

namespace vorn {

void Field::compose_text(std::optional<Utf16Range> range, std::string_view text,
                         std::optional<Utf16Range> selected, kit::Context<Field>& cx) {
    TextModel::compose_text(range, text, selected);
    edited(cx);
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
