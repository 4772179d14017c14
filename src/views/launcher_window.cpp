// The frame, rebuilt on every redraw. It reads the screen, the generation and the drift, and
// writes nothing.
#include "views/launcher_window.h"

#include <variant>

#include "drift/drift.h"
#include "kit/div.h"
#include "kit/img.h"
#include "kit/picture.h"
#include "kit/view.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"
#include "views/images.h"
#include "views/screens.h"
#include "views/title_bar.h"
#include "views/window_button.h"

namespace vorn::views {
namespace {

using launcher::Launcher;
namespace screen = launcher::screen;

kit::AnyElement screen_content(Launcher& launcher, kit::Window& window, LauncherContext& cx) {
    return std::visit(
        [&](auto& s) -> kit::AnyElement {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, screen::Startup>)
                return render_splash();
            else if constexpr (std::is_same_v<S, screen::Door>)
                return render_account_form(launcher, window, cx);
            else if constexpr (std::is_same_v<S, screen::RecoveryCode>)
                return render_recovery_code(launcher, window, cx);
            else
                return render_home(launcher, window, cx);
        },
        launcher.screen);
}

bool busy_at_home(const Launcher& launcher) {
    const auto* home = std::get_if<screen::Home>(&launcher.screen);
    return home && std::holds_alternative<launcher::game_state::Busy>(home->state);
}

kit::Div window_buttons(kit::Window& window) {
    kit::Div row = kit::div().flex_row().absolute().top(kit::px(0)).right(kit::px(0));
    if (window.window_controls().minimize)
        row.child(window_button("minimize", WindowButtonKind::Minimize, minimize_window));
    row.child(window_button("close", WindowButtonKind::Close, close_window));
    return row;
}

// Darkens the window from the left edge (clear from 62 % of its width on) and from the bottom
// (clear above 34 % of its height), so the screens' text stands out of the backdrop. They look
// the same in every frame, so the frame keeps them as one picture.
kit::Div veils() {
    using theme::palette::navy;
    const auto layer = [] {
        return kit::div().absolute().top(kit::px(0)).left(kit::px(0)).size_full();
    };
    return layer()
        .child(layer().bg(kit::linear_gradient(90, {theme::with_alpha8(navy, 219), 0},
                                               {theme::with_alpha8(navy, 0), 0.62f})))
        .child(layer().bg(kit::linear_gradient(0, {theme::with_alpha8(navy, 179), 0},
                                               {theme::with_alpha8(navy, 0), 0.34f})));
}

}  // namespace

kit::AnyElement render_frame(const Launcher& launcher, kit::Window& window, kit::App& app,
                             kit::AnyElement content) {
    return kit::div()
        .size_full()
        .relative()
        .bg(theme::palette::window_bg)
        .text_color(theme::palette::white)
        .font_family(std::string(theme::family_regular))
        .child(kit::img(backdrop_image())
                   .absolute()
                   .top(kit::px(0))
                   .left(kit::px(0))
                   .size_full()
                   .fit_cover())
        .child(kit::AnyElement(launcher.drift))
        .child(kit::cached("veils", veils()))
        .child(
            with_screen_fade(kit::div().size_full().child(std::move(content)), launcher.generation))
        .when(window.decorations() == kit::WindowDecorations::Client, [&](kit::Div& frame) {
            frame.child(render_drag_strip(window, app)).child(window_buttons(window));
        });
}

void decode_first_frame_ahead(kit::App& app, kit::Size window_size) {
    app.decode_ahead(backdrop_image(), window_size, kit::ObjectFit::Cover);
    decode_splash_ahead(app);
}

kit::AnyElement render_launcher_window(Launcher& launcher, kit::Window& window,
                                       LauncherContext& cx) {
    kit::AnyElement content = screen_content(launcher, window, cx);
    // The progress texts stay current without a timer while a job runs.
    if (busy_at_home(launcher)) window.request_animation_frame();
    return render_frame(launcher, window, cx, std::move(content));
}

}  // namespace vorn::views
