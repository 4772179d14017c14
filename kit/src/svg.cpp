// The SVG element.
#include "kit/svg.h"

#include "kit/window.h"

namespace kit {

// Asks for a box from the style's layout alone, with no children.
LayoutId Svg::request_layout(Window& window, App&) { return window.request_layout(style_.layout, {}); }

void Svg::paint(Bounds bounds, Window& window, App&) {
    // The element's own text colour wins; otherwise the inherited text style's colour fills the
    // path.
    const Hsla color = style_.text.color.value_or(window.text_style().color);
    window.with_opacity(style_.opacity, [&] {
        if (window.note_painted(path_, bounds, color)) window.paint_svg(bounds, path_, color, rotation_);
    });
}

}  // namespace kit
