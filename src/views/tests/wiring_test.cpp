// What the clickable builders do to the Launcher: the main button runs its main action; a pick
// in the game menu closes the menu, then runs the entry's operation; with the Launcher gone,
// nothing happens.
#include <gtest/gtest.h>

#include <memory>

#include "launcher/launcher.h"
#include "views/buttons.h"
#include "views/menu_rows.h"
#include "views_app.h"

namespace vorn::views {
namespace {

using launcher::Launcher;

kit::Entity<Launcher> home_launcher(kit::App& app, launcher::GameState state) {
    return app.new_entity<Launcher>([&](kit::Context<Launcher>&) {
        Launcher l;
        l.screen = launcher::screen::Home{
            std::make_shared<const launcher::Session>(launcher::Session{"ada", "s", "d"}),
            std::move(state)};
        return l;
    });
}

TEST(Wiring, ActionButtonRunsTheMainAction) {
    testing::ViewsApp app;
    auto launcher = home_launcher(app, launcher::game_state::Failed{"It broke."});
    // A failure with a game installed turns back to Ready (with no edition chosen, nothing
    // is started).
    launcher.update(app, [](Launcher& l, auto&) { l.installed = update::Manifest{}; });
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .flex_row()
            .padding(kit::px(20))
            .child(render_action_button(kit::Context<Launcher>(app, launcher), "PLAY",
                                        "glyphs/play.svg"));
    });
    harness.render("action-button");
    const kit::Bounds act = *harness.bounds("act");
    EXPECT_FLOAT_EQ(act.size.height, 60);
    harness.click(act.center());
    const auto& home = std::get<launcher::screen::Home>(launcher.read(app).screen);
    EXPECT_TRUE(std::holds_alternative<launcher::game_state::Ready>(home.state));
}

int picks = 0;

void pick(Launcher& l, const kit::ClickEvent&, kit::Window&, kit::Context<Launcher>&) {
    ++picks;
    // The menu is already closed when the entry's operation runs.
    EXPECT_FALSE(l.game_menu_open);
}

TEST(Wiring, GameMenuRowClosesTheMenuThenRunsItsEntry) {
    testing::ViewsApp app;
    std::optional<kit::Entity<Launcher>> launcher =
        home_launcher(app, launcher::game_state::Ready{});
    launcher->update(app, [](Launcher& l, auto&) { l.game_menu_open = true; });
    const MenuEntry entry{"check", "glyphs/refresh.svg", "CHECK FOR UPDATES", pick};
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .padding(kit::px(20))
            .child(kit::div()
                       .width(kit::px(220))
                       .child(game_menu_row(entry, kit::Context<Launcher>(app, *launcher))));
    });
    harness.render("game-menu-row");
    const kit::Point row = harness.bounds("check")->center();
    picks = 0;
    harness.click(row);
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(launcher->read(app).game_menu_open);

    // The last frame's row outlives the Launcher: its click finds nothing to run on.
    harness.render();
    launcher.reset();
    harness.click(row);
    EXPECT_EQ(picks, 1);
}

}  // namespace
}  // namespace vorn::views
