// The game panel.
#include "views/game_panel.h"

#include <string>

#include "kit/overlay.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"
#include "views/buttons.h"
#include "views/game_menu.h"
#include "views/menu_listeners.h"
#include "views/progress_block.h"
#include "views/status_block.h"

namespace vorn::views {

using namespace theme;
namespace gs = launcher::game_state;

namespace {

struct StatusAndButton {
    kit::AnyElement status;
    kit::AnyElement button;
};

StatusAndButton status_and_button(launcher::Launcher& launcher, const launcher::GameState& state,
                                  kit::Context<launcher::Launcher>& cx) {
    const auto play = [&] { return render_action_button(cx, "PLAY", "glyphs/play.svg"); };
    return std::visit(
        [&](const auto& s) -> StatusAndButton {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, gs::Checking>) {
                return {with_checking_pulse(kit::div().child(status_block("Checking for updates"))),
                        render_action_button_busy("CHECKING")};
            } else if constexpr (std::is_same_v<S, gs::NotOutYet>) {
                return {status_block("Not out yet"), dimmed_action_button().child("PLAY")};
            } else if constexpr (std::is_same_v<S, gs::Ready>) {
                const std::string version = launcher.installed ? launcher.installed->version : "";
                return {status_block("Version " + version, "READY"), play()};
            } else if constexpr (std::is_same_v<S, gs::UpdateAvailable>) {
                const std::string& version = s.manifest->version;
                if (launcher.installed)
                    return {status_block("Version " + version + " is out"),
                            render_action_button(cx, "UPDATE", "glyphs/download.svg")};
                return {status_block("Version " + version + " is ready to install"),
                        render_action_button(cx, "INSTALL", "glyphs/download.svg")};
            } else if constexpr (std::is_same_v<S, gs::Busy>) {
                return {render_progress_block(s, cx.app().now()),
                        render_action_button_busy(s.label)};
            } else {
                static_assert(std::is_same_v<S, gs::Failed>);
                return {status_block(s.message, std::nullopt, /*is_error=*/true),
                        launcher.installed ? kit::AnyElement(play())
                                           : kit::AnyElement(render_action_button(
                                                 cx, "TRY AGAIN", "glyphs/refresh.svg"))};
            }
        },
        state);
}

// The square button; dimmed and inert when the menu would be empty.
kit::Div menu_button(bool has_entries, bool shown, kit::Context<launcher::Launcher>& cx) {
    kit::Div button = kit::div()
                          .id("game-menu-key")
                          .size(kit::px(60))
                          .flex_none()
                          .rounded(kit::px(6))
                          .flex()
                          .items_center()
                          .justify_center()
                          .bg(shown ? palette::secondary_hover : palette::secondary)
                          .child(glyph("glyphs/menu.svg", 22, palette::white));
    if (!has_entries) return std::move(button).opacity(0.5f);
    return std::move(button)
        .hover([](kit::StyleRefinement& s) { s.bg(palette::secondary_hover); })
        .cursor(kit::Cursor::PointingHand)
        .on_click(toggle_game_menu(cx.weak_entity()));
}

// The menu, drawn above everything with its bottom-right corner on the anchor: it opens
// upward, right-aligned with the button row, 8 px above it.
kit::Div menu_anchor(const std::vector<MenuEntry>& entries, kit::Context<launcher::Launcher>& cx) {
    kit::Div menu = kit::div()
                        .id("game-menu")
                        .min_width(kit::px(220))
                        .padding(kit::px(4))
                        .rounded(kit::px(6))
                        .bg(palette::menu_bg)
                        .margin_bottom(kit::px(8))
                        .block_mouse()
                        .on_mouse_down_out(close_game_menu(cx.weak_entity()));
    for (const MenuEntry& entry : entries) menu.child(game_menu_row(entry, cx));
    return kit::div()
        .absolute()
        .top(kit::px(0))
        .right(kit::px(0))
        .child(
            kit::deferred(kit::anchored().anchor(kit::Corner::BottomRight).child(std::move(menu))));
}

}  // namespace

kit::Div render_game_panel(launcher::Launcher& launcher, const launcher::GameState& state,
                           kit::Context<launcher::Launcher>& cx) {
    StatusAndButton parts = status_and_button(launcher, state, cx);
    const std::vector<MenuEntry> entries = game_menu_entries(state, launcher.installed.has_value());
    const bool shown = !entries.empty() && launcher.game_menu_open;

    kit::Div row = kit::div()
                       .relative()
                       .flex_row()
                       .gap(kit::px(8))
                       .child(std::move(parts.button))
                       .child(menu_button(!entries.empty(), shown, cx));
    if (shown) row.child(menu_anchor(entries, cx));
    return kit::div()
        .flex_col()
        .gap(kit::px(12))
        .child(std::move(parts.status))
        .child(std::move(row));
}

}  // namespace vorn::views
