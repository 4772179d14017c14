// The game panel drawn in every game state, with and without a game installed, and probed: the
// status line and its colour, the main button's icon, label and colours, the menu button's
// dimming, the menu's rows and place above the button row; then the menu's presses.
#include <gtest/gtest.h>

#include <chrono>

#include "home_rig.h"
#include "theme/palette.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using testing::HomeRig;
namespace gs = launcher::game_state;
namespace palette = theme::palette;

constexpr std::uint64_t MiB = 1 << 20;
// The panel: 340 px wide, 32 px from the window's right and bottom edges.
constexpr float panel_left = 960 - 32 - 340, panel_right = 960 - 32;

update::Manifest manifest(std::string version) {
    update::Manifest m;
    m.version = std::move(version);
    return m;
}

enum class Button { Action, Busy, Disabled };

struct PanelCase {
    const char* name;
    std::function<launcher::GameState(kit::Instant now)> state;
    bool installed;
    std::vector<std::string> status;  // texts above the button row, in paint order
    kit::Hsla status_colour;
    std::vector<std::string> button;  // icon and label
    Button kind;
    std::vector<std::string> menu;  // icons and labels of the open menu; none: stays hidden
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<PanelCase> panel_cases() {
    const auto offer = [](kit::Instant) {
        return gs::UpdateAvailable{std::make_shared<const update::Manifest>(manifest("1.3"))};
    };
    // 50 of 200 MiB after 10 s.
    const auto busy = [](kit::Instant now) {
        return gs::Busy{"INSTALLING", 200 * MiB,
                        std::make_shared<std::atomic<std::uint64_t>>(50 * MiB), now - 10s};
    };
    const std::vector<std::string> all_entries{"glyphs/hammer.svg",  "REPAIR",
                                               "glyphs/refresh.svg", "CHECK FOR UPDATES",
                                               "glyphs/folder.svg",  "OPEN GAME FOLDER"};
    const std::vector<std::string> check_only{"glyphs/refresh.svg", "CHECK FOR UPDATES"};
    const std::vector<std::string> folder_only{"glyphs/folder.svg", "OPEN GAME FOLDER"};
    const std::vector<std::string> busy_status{"INSTALLING", "25%", "50 of 200 MB",
                                               "5.0 MB/s \u00b7 30 s left"};
    const std::vector<std::string> play{"glyphs/play.svg", "PLAY"};
    const auto checking = [](kit::Instant) { return gs::Checking{}; };
    const auto not_out = [](kit::Instant) { return gs::NotOutYet{}; };
    const auto ready = [](kit::Instant) { return gs::Ready{}; };
    const auto failed = [](kit::Instant) { return gs::Failed{"Can't reach the Vorn server."}; };
    const kit::Hsla secondary = palette::text_secondary, red = palette::error_red;
    const std::vector<std::string> spin_checking{"glyphs/spin.svg", "CHECKING"};
    return {
        {"checking-installed",
         checking,
         true,
         {"Checking for updates"},
         secondary,
         spin_checking,
         Button::Busy,
         folder_only},
        {"checking",
         checking,
         false,
         {"Checking for updates"},
         secondary,
         spin_checking,
         Button::Busy,
         {}},
        {"not-out-yet-installed",
         not_out,
         true,
         {"Not out yet"},
         secondary,
         {"PLAY"},
         Button::Disabled,
         all_entries},
        {"not-out-yet",
         not_out,
         false,
         {"Not out yet"},
         secondary,
         {"PLAY"},
         Button::Disabled,
         check_only},
        {"ready-installed",
         ready,
         true,
         {"Version 1.2", "READY"},
         secondary,
         play,
         Button::Action,
         all_entries},
        {"ready", ready, false, {"Version ", "READY"}, secondary, play, Button::Action, check_only},
        {"update-installed",
         offer,
         true,
         {"Version 1.3 is out"},
         secondary,
         {"glyphs/download.svg", "UPDATE"},
         Button::Action,
         all_entries},
        {"update",
         offer,
         false,
         {"Version 1.3 is ready to install"},
         secondary,
         {"glyphs/download.svg", "INSTALL"},
         Button::Action,
         check_only},
        {"busy-installed",
         busy,
         true,
         busy_status,
         secondary,
         {"glyphs/spin.svg", "INSTALLING"},
         Button::Busy,
         folder_only},
        {"busy",
         busy,
         false,
         busy_status,
         secondary,
         {"glyphs/spin.svg", "INSTALLING"},
         Button::Busy,
         {}},
        {"failed-installed",
         failed,
         true,
         {"Can't reach the Vorn server."},
         red,
         play,
         Button::Action,
         all_entries},
        {"failed",
         failed,
         false,
         {"Can't reach the Vorn server."},
         red,
         {"glyphs/refresh.svg", "TRY AGAIN"},
         Button::Action,
         check_only},
    };
}

// The text or icon `content` painted with its centre in `area`.
std::optional<kit::Window::Painted> painted_at(HomeRig& rig, std::string_view content,
                                               kit::Bounds area) {
    for (const auto& p : rig.harness().window().painted())
        if (p.content == content && area.contains(p.bounds.center())) return p;
    return std::nullopt;
}

class GamePanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(GamePanel, ShowsItsStateAndOpensItsMenuAboveTheButtons) {
    const PanelCase& c = GetParam();
    const kit::Instant now = kit::Clock::now();
    HomeRig rig(c.state(now),
                c.installed ? std::optional(manifest("1.2")) : std::optional<update::Manifest>());
    rig.advance(now - rig.now());
    rig.render(std::string("panel-") + c.name);

    const kit::Bounds key = *rig.bounds("game-menu-key");
    EXPECT_EQ(key.size, (kit::Size{60, 60}));
    EXPECT_FLOAT_EQ(key.right(), panel_right);
    EXPECT_FLOAT_EQ(key.bottom(), 600 - 32);
    const float row_top = key.top();

    EXPECT_EQ(rig.painted_in({{panel_left, 0}, {340, row_top}}), c.status);
    const auto status = rig.harness().find_painted(c.status.front());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->color.h, c.status_colour.h);
    EXPECT_EQ(status->color.l, c.status_colour.l);
    // "Checking for updates" pulses, starting at an opacity of 0.725.
    const bool pulsing = std::holds_alternative<gs::Checking>(c.state(now));
    EXPECT_NEAR(status->color.a, c.status_colour.a * (pulsing ? 0.725f : 1.f), 1e-4);

    const kit::Bounds button_area{{panel_left, row_top}, {key.left() - panel_left, 60}};
    EXPECT_EQ(rig.painted_in(button_area), c.button);
    const auto label = painted_at(rig, c.button.back(), button_area);
    ASSERT_TRUE(label);
    const kit::Pixel surface = rig.harness().pixel({panel_left + 4, row_top + 30});
    if (c.kind == Button::Action) {
        ASSERT_TRUE(rig.bounds("act"));
        EXPECT_EQ(*rig.bounds("act"), (kit::Bounds{{panel_left, row_top}, {340 - 68, 60}}));
        EXPECT_EQ(label->color, palette::primary_label);
        EXPECT_TRUE(kit::near(surface, {255, 255, 255, 255}));
    } else {
        EXPECT_FALSE(rig.bounds("act")) << "no id: nothing to click";
        EXPECT_EQ(label->color, palette::text_muted);
        EXPECT_LT(testing::brightness(surface), 60) << "the dim surface";
    }

    // Dimmed and inert when there is nothing to offer.
    const float key_alpha = rig.harness().find_painted("glyphs/menu.svg")->color.a;
    EXPECT_FLOAT_EQ(key_alpha, c.menu.empty() ? 0.5f : 1.f);
    const kit::Pixel key_at_rest = rig.harness().pixel({key.left() + 3, key.top() + 30});

    rig.change([](launcher::Launcher& l) { l.game_menu_open = true; });
    rig.render(std::string("panel-") + c.name + "-menu");
    const auto menu = rig.bounds("game-menu");
    if (c.menu.empty()) {
        EXPECT_FALSE(menu) << "the flag alone shows nothing";
        return;
    }
    ASSERT_TRUE(menu);
    EXPECT_FLOAT_EQ(menu->bottom(), row_top - 8);
    EXPECT_FLOAT_EQ(menu->right(), panel_right);
    EXPECT_GE(menu->size.width, 220);
    const kit::Pixel key_lit = rig.harness().pixel({key.left() + 3, key.top() + 30});
    EXPECT_GT(testing::brightness(key_lit), testing::brightness(key_at_rest) + 20)
        << "the button is lit while its menu shows";
    // Drawn over what lies beneath it, after everything else.
    std::vector<std::string> over = rig.painted_in(*menu);
    rig.change([](launcher::Launcher& l) { l.game_menu_open = false; });
    rig.render();
    std::vector<std::string> expected = rig.painted_in(*menu);
    expected.insert(expected.end(), c.menu.begin(), c.menu.end());
    EXPECT_EQ(over, expected);
}

INSTANTIATE_TEST_SUITE_P(EveryState, GamePanel, ::testing::ValuesIn(panel_cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

TEST(GamePanelMenu, OpensOnTheButtonAndClosesOnAPressOutsideOrAPick) {
    HomeRig rig(gs::Ready{}, manifest("1.2"));
    rig.render();
    const kit::Point key = rig.bounds("game-menu-key")->center();
    rig.harness().click(key);
    EXPECT_TRUE(rig.launcher().game_menu_open);

    // Inside the menu but on no entry: it stays.
    rig.render();
    const kit::Bounds menu = *rig.bounds("game-menu");
    rig.harness().click({menu.left() + 2, menu.top() + 2});
    EXPECT_TRUE(rig.launcher().game_menu_open);

    // Anywhere else: it closes on the press, before anything under the pointer hears of it.
    rig.render();
    rig.harness().mouse_down({300, 300});
    EXPECT_FALSE(rig.launcher().game_menu_open);
    rig.harness().mouse_up({300, 300});

    // A right-button press outside closes it too.
    rig.change([](launcher::Launcher& l) { l.game_menu_open = true; });
    rig.render();
    rig.harness().mouse_down({300, 300}, Qt::RightButton);
    rig.harness().mouse_up({300, 300}, Qt::RightButton);
    EXPECT_FALSE(rig.launcher().game_menu_open);

    // A pick closes it, then runs the entry: CHECK FOR UPDATES starts a check.
    rig.change([](launcher::Launcher& l) { l.game_menu_open = true; });
    rig.render();
    rig.harness().click(rig.bounds("check")->center());
    EXPECT_FALSE(rig.launcher().game_menu_open);
    EXPECT_TRUE(std::holds_alternative<gs::Checking>(rig.state()));
    rig.render("panel-picked-check");
    EXPECT_FALSE(rig.bounds("game-menu"));
    // The server refuses, and the check says so.
    ASSERT_TRUE(
        kit::run_until([&] { return !std::holds_alternative<gs::Checking>(rig.state()); }, 10s));
    EXPECT_TRUE(std::holds_alternative<gs::Failed>(rig.state()));
}

TEST(GamePanelMenu, ADimmedButtonDoesNothing) {
    HomeRig rig(gs::Checking{});
    rig.render();
    rig.harness().click(rig.bounds("game-menu-key")->center());
    EXPECT_FALSE(rig.launcher().game_menu_open);
    rig.render();
    EXPECT_FALSE(rig.bounds("game-menu"));
}

}  // namespace
}  // namespace vorn::views
