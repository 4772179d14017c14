// The status line.
#include "views/status_block.h"

#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn::views {

using namespace theme;

kit::Div status_block(std::string message, std::optional<std::string> right, bool is_error) {
    return kit::div()
        .flex_row()
        .justify_between()
        .items_end()
        .gap(kit::px(12))
        .child(body_text(std::move(message), 16)
                   .flex_1()
                   .min_width(kit::px(0))
                   .font_weight(600)
                   .text_color(is_error ? palette::error_red : palette::text_secondary))
        .child(right ? kit::AnyElement(display_text(std::move(*right), 18).font_weight(700))
                     : kit::AnyElement());
}

}  // namespace vorn::views
