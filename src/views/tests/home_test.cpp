// The home screen drawn headless and probed: the rail with the game's icon and the account
// button, the wordmark, version line and heading and their entrance, the account pop-up beside
// the button's foot with the upper-cased name and SIGN OUT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "home_rig.h"
#include "theme/palette.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using testing::HomeRig;
namespace gs = launcher::game_state;
namespace palette = theme::palette;
namespace fs = std::filesystem;

update::Manifest manifest(std::string version) {
    update::Manifest m;
    m.version = std::move(version);
    return m;
}

void offer_survival(launcher::Launcher& l) {
    l.editions = {{"main", "Vorn Survival", true}};
    l.edition = "main";
}

// The version line's text: the first text at the text block's place.
std::string version_line(HomeRig& rig) {
    const auto texts = rig.painted_in({{100, 150}, {400, 30}});
    return texts.empty() ? "(none)" : texts.front();
}

TEST(HomeScreen, PutsTheRailTheTitleAndThePanelInTheirPlaces) {
    HomeRig rig(gs::Ready{}, manifest("1.2"));
    rig.change(offer_survival);
    rig.render();
    rig.advance(1s);  // past the entrance
    const QImage& frame = rig.render("home-ready");

    // The rail: 76 px of navy at 184/255 over the window's colour.
    EXPECT_TRUE(kit::near(rig.harness().pixel({38, 300}), {9, 10, 15, 255}));
    EXPECT_TRUE(kit::near(rig.harness().pixel({80, 300}), {14, 17, 23, 255}));
    EXPECT_EQ(*rig.bounds("account"), (kit::Bounds{{16, 600 - 16 - 44}, {44, 44}}));
    const auto user = rig.harness().find_painted("glyphs/user.svg");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->bounds, (kit::Bounds{{28, 552}, {20, 20}}));
    EXPECT_FLOAT_EQ(user->color.a, 0.85f);
    // The game's icon at the top, 44 px square: something other than the rail is drawn there.
    const kit::Pixel icon = testing::best_pixel(frame, {{16, 16}, {44, 44}}, testing::brightness);
    EXPECT_GT(testing::brightness(icon), 200);
    const kit::Pixel above_icon =
        testing::best_pixel(frame, {{16, 4}, {44, 10}}, testing::brightness);
    EXPECT_LT(testing::brightness(above_icon), 60);

    // The wordmark 226 px wide at (120, 44), the version line and the heading below it.
    const kit::Pixel wordmark =
        testing::best_pixel(frame, {{120, 44}, {226, 72}}, testing::brightness);
    EXPECT_GT(testing::brightness(wordmark), 600);
    const auto version = rig.harness().find_painted("VERSION 1.2");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->bounds.origin, (kit::Point{120, 158}));
    EXPECT_EQ(version->color, palette::text_secondary);
    const auto heading = rig.harness().find_painted("SURVIVAL");
    ASSERT_TRUE(heading);
    EXPECT_FLOAT_EQ(heading->bounds.left(), 120);
    EXPECT_NEAR(heading->bounds.top(), version->bounds.bottom() + 4, 1e-3);
    EXPECT_FLOAT_EQ(heading->bounds.size.height, 64);
    EXPECT_EQ(heading->color, palette::white);

    // A press on the screen itself takes the keyboard focus to the Launcher.
    rig.harness().click({500, 300});
    EXPECT_TRUE(rig.launcher().focus_handle.is_focused(rig.harness().window()));
}

TEST(HomeScreen, VersionLineFollowsTheStateAndTheInstall) {
    auto offer = std::make_shared<const update::Manifest>(manifest("1.3"));
    const std::string none = "\u00a0";
    struct Case {
        const char* what;
        launcher::GameState state;
        bool installed;
        std::string line;
    } cases[] = {
        {"checking after a sign-in", gs::Checking{}, true, none},
        {"checking with an empty kept text", gs::Checking{""}, false, "VERSION "},
        {"checking with a kept text", gs::Checking{"0.9"}, true, "VERSION 0.9"},
        {"offer, nothing installed", gs::UpdateAvailable{offer}, false, "VERSION 1.3"},
        {"offer over an install", gs::UpdateAvailable{offer}, true, "VERSION 1.2"},
        {"ready", gs::Ready{}, true, "VERSION 1.2"},
        {"ready, nothing installed", gs::Ready{}, false, none},
        {"not out yet", gs::NotOutYet{}, true, "VERSION 1.2"},
        {"not out yet, nothing installed", gs::NotOutYet{}, false, none},
        {"failed", gs::Failed{"x"}, true, "VERSION 1.2"},
        {"failed, nothing installed", gs::Failed{"x"}, false, none},
    };
    std::optional<float> heading_top;
    for (const Case& c : cases) {
        HomeRig rig(c.state, c.installed ? std::optional(manifest("1.2")) : std::nullopt);
        rig.change(offer_survival);
        rig.render();
        rig.advance(1s);
        rig.render();
        EXPECT_EQ(version_line(rig), c.line) << c.what;
        // The placeholder keeps the line's height: the heading never moves.
        const auto heading = rig.harness().find_painted("SURVIVAL");
        ASSERT_TRUE(heading) << c.what;
        if (!heading_top) heading_top = heading->bounds.top();
        EXPECT_FLOAT_EQ(heading->bounds.top(), *heading_top) << c.what;
    }
}

TEST(HomeScreen, HeadingShowsOnlyForAListedChosenEdition) {
    HomeRig rig(gs::Ready{}, manifest("1.2"));
    rig.change([](launcher::Launcher& l) {
        l.editions = {{"main", "Vorn Straße", true}};
        l.edition = "main";
    });
    rig.render();
    EXPECT_TRUE(rig.harness().find_painted("STRASSE"));
    rig.change([](launcher::Launcher& l) { l.edition = "other"; });
    rig.render();
    EXPECT_EQ(rig.painted_in({{100, 150}, {600, 120}}), std::vector<std::string>{"VERSION 1.2"});
}

TEST(HomeScreen, EntranceReplaysForANewGenerationOnly) {
    HomeRig rig(gs::Ready{}, manifest("1.2"));
    rig.render();
    const auto alpha = [&] { return rig.harness().find_painted("VERSION 1.2")->color.a; };
    const auto top = [&] { return rig.harness().find_painted("VERSION 1.2")->bounds.top(); };
    EXPECT_FLOAT_EQ(alpha(), 0) << "the line starts hidden";
    EXPECT_FLOAT_EQ(top(), 158 + 12) << "and 12 px low";
    rig.advance(1s);
    rig.render();
    EXPECT_FLOAT_EQ(alpha(), palette::text_secondary.a);
    EXPECT_FLOAT_EQ(top(), 158);

    // A new game state re-renders in place.
    rig.change([](launcher::Launcher& l) {
        std::get<launcher::screen::Home>(l.screen).state = gs::Checking{"1.2"};
    });
    rig.render();
    EXPECT_FLOAT_EQ(alpha(), palette::text_secondary.a);

    // Arriving anew (a new generation) plays it again.
    rig.change([](launcher::Launcher& l) { ++l.generation; });
    rig.render();
    EXPECT_FLOAT_EQ(alpha(), 0);
}

TEST(AccountMenu, OpensUpwardBesideTheButtonWithTheNameAndSignOut) {
    HomeRig rig(gs::Ready{}, manifest("1.2"), "ada");
    rig.change(offer_survival);
    rig.render();
    const kit::Bounds account = *rig.bounds("account");
    const kit::Pixel at_rest = rig.harness().pixel({account.left() + 6, account.center().y});
    rig.harness().click(account.center());
    EXPECT_TRUE(rig.launcher().account_menu_open);
    rig.render("home-account-menu");

    const kit::Bounds popup = *rig.bounds("account-menu");
    EXPECT_FLOAT_EQ(popup.left(), account.right() + 8);
    EXPECT_FLOAT_EQ(popup.bottom(), account.bottom()) << "opens upward at the rail's foot";
    EXPECT_FLOAT_EQ(popup.size.width, 220);
    EXPECT_FLOAT_EQ(popup.size.height, 4 + 36 + 9 + 40 + 4);
    EXPECT_EQ(rig.painted_in(popup),
              (std::vector<std::string>{"ADA", "glyphs/exit.svg", "SIGN OUT"}));
    EXPECT_EQ(rig.harness().find_painted("ADA")->color, palette::text_muted);
    EXPECT_EQ(rig.harness().find_painted("glyphs/exit.svg")->color, palette::error_red);
    EXPECT_EQ(rig.harness().find_painted("SIGN OUT")->color, palette::error_red);
    const kit::Pixel lit = rig.harness().pixel({account.left() + 6, account.center().y});
    EXPECT_GT(testing::brightness(lit), testing::brightness(at_rest) + 20);

    // A press on the pop-up keeps it; one anywhere else closes it.
    rig.harness().click({popup.left() + 20, popup.top() + 20});
    EXPECT_TRUE(rig.launcher().account_menu_open);
    rig.render();
    rig.harness().mouse_down({500, 100});
    EXPECT_FALSE(rig.launcher().account_menu_open);
    rig.harness().mouse_up({500, 100});
    rig.render();
    EXPECT_FALSE(rig.bounds("account-menu"));

    // SIGN OUT: back to the form, the editions forgotten; in the background the server is told
    // (it refuses here) and the account file goes. The test waits for that, so that no job
    // outlives it.
    const fs::path data = fs::temp_directory_path() / ("home-sign-out-" + std::to_string(getpid()));
    fs::create_directories(data / "vorn");
    std::ofstream(data / "vorn" / "account.json") << R"({"username":"ada","device":"device"})";
    rig.change([&](launcher::Launcher& l) {
        l.host.env = [data](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME") return data.string();
            return std::nullopt;
        };
    });
    rig.harness().click(account.center());
    rig.render();
    rig.harness().click(rig.bounds("sign-out")->center());
    EXPECT_TRUE(std::holds_alternative<launcher::screen::Door>(rig.launcher().screen));
    EXPECT_FALSE(rig.launcher().account_menu_open);
    EXPECT_TRUE(rig.launcher().editions.empty());
    EXPECT_TRUE(kit::run_until([&] { return !fs::exists(data / "vorn" / "account.json"); }, 30s));
    fs::remove_all(data);
}

TEST(AccountMenu, ALongNameWidensThePopUpUncut) {
    HomeRig rig(gs::Ready{}, std::nullopt, "straße_of_the_far_northern_marches");
    rig.change([](launcher::Launcher& l) { l.account_menu_open = true; });
    rig.render("home-account-menu-long-name");
    const kit::Bounds popup = *rig.bounds("account-menu");
    const auto name = rig.harness().find_painted("STRASSE_OF_THE_FAR_NORTHERN_MARCHES");
    ASSERT_TRUE(name);
    EXPECT_GT(popup.size.width, 220);
    EXPECT_LE(name->bounds.right(), popup.right() - 16);
    EXPECT_FLOAT_EQ(popup.bottom(), rig.bounds("account")->bottom());
}

}  // namespace
}  // namespace vorn::views
