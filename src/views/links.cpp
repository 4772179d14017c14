// The text link.
#include "views/links.h"

#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn::views {

using namespace theme;

kit::Div text_link(kit::ElementId id, std::string label, std::optional<std::string> icon) {
    kit::Div row = kit::div()
                       .id(std::move(id))
                       .flex_row()
                       .items_center()
                       .gap(kit::px(6))
                       .text_size(15)
                       .font_weight(500)
                       .text_color(palette::text_secondary)
                       .cursor(kit::Cursor::PointingHand)
                       .hover([](kit::StyleRefinement& s) { s.text_color(palette::white); });
    if (icon) {
        row.child(glyph(std::move(*icon), 14, palette::text_secondary));
        row.child(display_text(std::move(label), 15));
    } else {
        row.child(kit::div().child(std::move(label)));
    }
    return row;
}

}  // namespace vorn::views
