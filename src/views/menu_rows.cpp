// Menu rows.
#include "views/menu_rows.h"

#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn::views {

using namespace theme;

kit::Div menu_row(kit::ElementId id, std::string icon, std::string label, bool danger) {
    const kit::Hsla colour = danger ? palette::error_red : palette::white;
    return kit::div()
        .id(std::move(id))
        .height(kit::px(40))
        .padding_x(kit::px(12))
        .flex_row()
        .items_center()
        .gap(kit::px(10))
        .rounded(kit::px(6))
        .hover([](kit::StyleRefinement& s) { s.bg(palette::row_hover); })
        .cursor(kit::Cursor::PointingHand)
        .child(glyph(std::move(icon), 18, colour))
        .child(display_text(std::move(label), 19).text_color(colour));
}

kit::ClickListener close_game_menu_on_pick(const kit::Context<launcher::Launcher>& cx,
                                           MenuEntry::Operation on_click) {
    return cx.listener([on_click](launcher::Launcher& l, const kit::ClickEvent& event,
                                  kit::Window& window, kit::Context<launcher::Launcher>& cx) {
        l.game_menu_open = false;
        cx.notify();
        on_click(l, event, window, cx);
    });
}

kit::Div game_menu_row(const MenuEntry& entry, const kit::Context<launcher::Launcher>& cx) {
    return menu_row(std::string(entry.id), std::string(entry.icon), std::string(entry.label), false)
        .on_click(close_game_menu_on_pick(cx, entry.on_click));
}

}  // namespace vorn::views
