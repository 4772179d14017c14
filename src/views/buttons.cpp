// The large buttons.
#include "views/buttons.h"

#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"

namespace vorn::views {

using namespace theme;

kit::Div button_base() {
    return kit::div()
        .height(kit::px(52))
        .padding_x(kit::px(20))
        .flex_row()
        .items_center()
        .justify_center()
        .gap(kit::px(10))
        .rounded(kit::px(6))
        .font_family(std::string(family_condensed))
        .font_weight(700)
        .text_size(22);
}

kit::Div primary_button(kit::ElementId id) {
    return button_base()
        .id(std::move(id))
        .bg(palette::white)
        .text_color(palette::primary_label)
        .cursor(kit::Cursor::PointingHand)
        .hover([](kit::StyleRefinement& s) { s.bg(palette::cream); })
        .active([](kit::StyleRefinement& s) { s.opacity(0.88f); });
}

kit::Div render_action_button(const kit::Context<launcher::Launcher>& cx, std::string label,
                              std::string icon) {
    return primary_button("act")
        .flex_1()
        .height(kit::px(60))
        .text_size(26)
        .child(glyph(std::move(icon), 20, palette::primary_label))
        .child(std::move(label))
        .on_click(cx.listener(
            [](launcher::Launcher& l, const kit::ClickEvent&, kit::Window& window,
               kit::Context<launcher::Launcher>& cx) { l.on_main_action(window, cx); }));
}

kit::Div dimmed_action_button() {
    return button_base()
        .bg(palette::dim_surface)
        .text_color(palette::text_muted)
        .flex_1()
        .height(kit::px(60))
        .text_size(26);
}

kit::Div render_action_button_busy(std::string label) {
    return dimmed_action_button()
        .child(with_spin("act-spin", glyph("glyphs/spin.svg", 20, palette::text_muted)))
        .child(std::move(label));
}

}  // namespace vorn::views
