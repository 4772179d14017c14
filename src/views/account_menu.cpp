// The account button and pop-up.
#include "views/account_menu.h"

#include "kit/overlay.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/home_texts.h"
#include "views/menu_listeners.h"
#include "views/menu_rows.h"

namespace vorn::views {

using namespace theme;

namespace {

// The pop-up's left edge: 8 px right of the 44 px button, which sits 16 px into the rail. It
// may widen to 16 px short of the game panel (340 px wide, 32 px from the window's right edge).
constexpr float kPopupLeft = 16 + 44 + 8;
constexpr float kPopupMaxWidth = (960 - 32 - 340 - 16) - kPopupLeft;

kit::Div account_button(bool open, kit::Context<launcher::Launcher>& cx) {
    return kit::div()
        .id("account")
        .size(kit::px(44))
        .rounded(kit::px(9999))
        .flex()
        .items_center()
        .justify_center()
        .bg(open ? palette::secondary_hover : palette::secondary)
        .hover([](kit::StyleRefinement& s) { s.bg(palette::secondary_hover); })
        .cursor(kit::Cursor::PointingHand)
        .child(glyph("glyphs/user.svg", 20, palette::white).opacity(0.85f))
        .on_click(toggle_account_menu(cx.weak_entity()));
}

// A long name widens the pop-up up to the panel; a longer one ends in an ellipsis, so the
// pop-up never covers the panel's buttons or leaves the window.
kit::Div account_popup(const std::string& username, kit::Context<launcher::Launcher>& cx) {
    return kit::div()
        .id("account-menu")
        .min_width(kit::px(220))
        .max_width(kit::px(kPopupMaxWidth))
        .padding(kit::px(4))
        .rounded(kit::px(6))
        .bg(palette::menu_bg)
        .block_mouse()
        .on_mouse_down_out(close_account_menu(cx.weak_entity()))
        .child(kit::div()
                   .height(kit::px(36))
                   .padding_x(kit::px(12))
                   .flex_row()
                   .items_center()
                   .child(display_text(upper_case(username), 17)
                              .text_color(palette::text_muted)
                              .line_clamp(1)))
        .child(kit::div()
                   .height(kit::px(1))
                   .margin_x(kit::px(8))
                   .margin_y(kit::px(4))
                   .bg(palette::hairline))
        .child(menu_row("sign-out", "glyphs/exit.svg", "SIGN OUT", /*danger=*/true)
                   .on_click(cx.listener(
                       [](launcher::Launcher& l, const kit::ClickEvent&, kit::Window& window,
                          kit::Context<launcher::Launcher>& cx) { l.sign_out(window, cx); })));
}

}  // namespace

kit::Div render_account_menu(const launcher::Launcher& launcher,
                             kit::Context<launcher::Launcher>& cx) {
    kit::Div wrapper = kit::div().relative().child(account_button(launcher.account_menu_open, cx));
    const auto* home = std::get_if<launcher::screen::Home>(&launcher.screen);
    if (!launcher.account_menu_open || !home) return wrapper;
    // A zero-height holder 8 px right of the button, level with its foot: the pop-up's corner
    // goes there, and flips to open upward where the window's edge would cut it.
    return std::move(wrapper).child(
        kit::div()
            .absolute()
            .bottom(kit::px(0))
            .left(kit::px(52))
            .height(kit::px(0))
            .child(kit::deferred(kit::anchored().child(
                account_popup(home->session ? home->session->username : std::string(), cx)))));
}

}  // namespace vorn::views
