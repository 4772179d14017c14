// The text element: measured by the text system, wrapped to its box, coloured at paint time.
#include "kit/text.h"

#include <cmath>

#include "kit/app.h"
#include "kit/window.h"

namespace kit {

LayoutId Text::request_layout(Window& window, App& app) {
    const TextStyle style = window.text_style();
    const float rem = window.rem_size();
    font_ = {style.family, style.weight, style.style};
    font_size_ = style.size.to_px(rem);
    line_height_ = style.line_height.to_px(font_size_, rem);
    max_lines_ = style.line_clamp;
    TextSystem* ts = &app.text_system();
    return window.request_measured_layout(
        LayoutStyle{}, [this, ts](std::optional<float> known_width, std::optional<float>, AvailableSpace width,
                                  AvailableSpace) {
            std::optional<float> wrap;
            if (known_width) wrap = *known_width;
            else if (width.kind == AvailableSpace::Kind::Definite) wrap = width.value;
            else if (width.kind == AvailableSpace::Kind::MinContent) wrap = 0.f;
            const Size s = ts->layout_text(text_, font_, font_size_, line_height_, wrap, max_lines_).size();
            // Whole pixels up, so that the box never cuts a glyph's last fraction.
            return Size{std::ceil(s.width), s.height};
        });
}

void Text::paint(Bounds bounds, Window& window, App& app) {
    const Hsla color = window.text_style().color;
    if (color.a <= 0 || text_.empty()) return;
    const WrappedText laid =
        app.text_system().layout_text(text_, font_, font_size_, line_height_, bounds.size.width, max_lines_);
    if (!window.note_painted(laid.cut_text().value_or(text_), bounds, color)) return;
    laid.paint(window, bounds, color);
}

}  // namespace kit
