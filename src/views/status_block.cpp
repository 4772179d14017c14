// The status line.
#include "views/status_block.h"

#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn::views {

using namespace theme;

// The message of a failed check, install or start can be any length (a server's sentence, a
// system's error text): past six lines it ends in an ellipsis, so the panel stays below the
// edition's title.
constexpr std::size_t kStatusLines = 6;

kit::Div status_block(std::string message, std::optional<std::string> right, bool is_error) {
    return kit::div()
        .flex_row()
        .justify_between()
        .items_end()
        .gap(kit::px(12))
        .child(body_text(std::move(message), 16)
                   .flex_1()
                   .min_width(kit::px(0))
                   .line_clamp(kStatusLines)
                   .font_weight(600)
                   .text_color(is_error ? palette::error_red : palette::text_secondary))
        .child(right ? kit::AnyElement(display_text(std::move(*right), 18).font_weight(700))
                     : kit::AnyElement());
}

}  // namespace vorn::views
