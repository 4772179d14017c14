// The home screen, rebuilt from the Launcher on every render. The wordmark, version line and
// heading rise in when the screen arrives (their ids carry the generation); changes of the
// game state alone do not replay them.
#include "views/screens.h"

#include "kit/img.h"
#include "launcher/update_check.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/account_menu.h"
#include "views/animations.h"
#include "views/game_panel.h"
#include "views/home_texts.h"
#include "views/images.h"
#include "views/wordmark.h"

namespace vorn::views {

using namespace theme;

namespace {

kit::Div rail(const launcher::Launcher& launcher, LauncherContext& cx) {
    return kit::div()
        .absolute()
        .top(kit::px(0))
        .bottom(kit::px(0))
        .left(kit::px(0))
        .width(kit::px(76))
        .bg(with_alpha8(palette::navy, 184))
        .flex_col()
        .items_center()
        .padding_y(kit::px(16))
        .child(kit::img(game_icon_image()).size(kit::px(44)).flex_none())
        .child(kit::div().flex_1())
        .child(render_account_menu(launcher, cx));
}

// "VERSION" and the version, or a no-break space that keeps the line's height. The version is
// the release's own free text: one line at most.
kit::AnyElement version_line(const std::optional<std::string>& version, std::uint64_t generation) {
    if (!version) return display_text("\u00a0", 18);
    return with_rise(
        generation, 1,
        display_text("VERSION " + *version, 18).text_color(palette::text_secondary).line_clamp(1));
}

kit::Div text_block(const launcher::Launcher& launcher, const launcher::GameState& state) {
    // The line shows the same version that a check keeps while it runs.
    const auto version = launcher::version_kept_while_checking(state, launcher.installed);
    // As wide as the window allows, 32 px short of its right edge like the panel; the server's
    // title and the version keep to one line each there, above the panel whatever it shows.
    kit::Div block = kit::div()
                         .absolute()
                         .left(kit::px(44))
                         .top(kit::px(158))
                         .max_width(kit::px(960 - 76 - 44 - 32))
                         .flex_col()
                         .gap(kit::px(4))
                         .child(version_line(version, launcher.generation));
    if (auto heading = edition_heading(launcher.editions, launcher.edition))
        block.child(with_rise(launcher.generation, 2,
                              display_text(std::move(*heading), 64)
                                  .font_weight(700)
                                  .line_height(kit::line_height_px(64))
                                  .line_clamp(1)));
    return block;
}

}  // namespace

kit::AnyElement render_home(launcher::Launcher& launcher, kit::Window&, LauncherContext& cx) {
    const auto* home = std::get_if<launcher::screen::Home>(&launcher.screen);
    if (!home) return kit::div();
    const launcher::GameState& state = home->state;
    return kit::div()
        .size_full()
        .relative()
        .track_focus(launcher.focus_handle)
        .child(rail(launcher, cx))
        .child(kit::div()
                   .absolute()
                   .top(kit::px(0))
                   .right(kit::px(0))
                   .bottom(kit::px(0))
                   .left(kit::px(76))
                   .child(kit::div()
                              .absolute()
                              .left(kit::px(44))
                              .top(kit::px(44))
                              .child(with_rise(launcher.generation, 0, wordmark_image(226))))
                   .child(text_block(launcher, state))
                   .child(kit::div()
                              .absolute()
                              .right(kit::px(32))
                              .bottom(kit::px(32))
                              .width(kit::px(340))
                              .child(render_game_panel(launcher, state, cx))));
}

}  // namespace vorn::views
