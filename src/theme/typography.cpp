// Text and icon builders.
#include "theme/typography.h"

namespace vorn::theme {

kit::Div display_text(std::string text, float size) {
    return kit::div()
        .font_family(std::string(family_condensed))
        .font_weight(600)
        .text_size(size)
        .child(std::move(text));
}

kit::Div body_text(std::string text, float size) {
    return kit::div()
        .font_family(std::string(family_regular))
        .font_weight(500)
        .text_size(size)
        .line_height(kit::line_height_px(1.4f * size))
        .child(std::move(text));
}

kit::Svg glyph(std::string path, float size, kit::Hsla colour) {
    return kit::svg(std::move(path)).size(kit::px(size)).flex_none().color(colour);
}

}  // namespace vorn::theme
