// Which entries the game menu offers, by state and by whether a game is installed.
#include "views/game_menu.h"

#include <gtest/gtest.h>

namespace vorn::views {
namespace {

namespace gs = launcher::game_state;

TEST(GameMenuEntries, FollowTheStateAndTheInstall) {
    auto offer = std::make_shared<const update::Manifest>();
    using Ids = std::vector<std::string_view>;
    const Ids all{"repair", "check", "folder"};
    const Ids check{"check"};
    struct Case {
        const char* what;
        launcher::GameState state;
        Ids installed, not_installed;
    } cases[] = {
        {"checking", gs::Checking{}, {"folder"}, {}},
        {"busy", gs::Busy{"REPAIRING", 1, nullptr, {}}, {"folder"}, {}},
        {"not out yet", gs::NotOutYet{}, all, check},
        {"ready", gs::Ready{}, all, check},
        {"update available", gs::UpdateAvailable{offer}, all, check},
        {"failed", gs::Failed{"x"}, all, check},
    };
    for (const Case& c : cases) {
        for (bool installed : {true, false}) {
            Ids ids;
            for (const MenuEntry& e : game_menu_entries(c.state, installed)) ids.push_back(e.id);
            EXPECT_EQ(ids, installed ? c.installed : c.not_installed)
                << c.what << (installed ? ", installed" : ", nothing installed");
        }
    }
    // Each id comes with its own icon, label and operation.
    const auto entries = game_menu_entries(gs::Ready{}, true);
    EXPECT_EQ(entries[0].label, "REPAIR");
    EXPECT_EQ(entries[0].icon, "glyphs/hammer.svg");
    EXPECT_EQ(entries[0].on_click, &on_repair_click);
    EXPECT_EQ(entries[1].label, "CHECK FOR UPDATES");
    EXPECT_EQ(entries[1].icon, "glyphs/refresh.svg");
    EXPECT_EQ(entries[1].on_click, &on_check_for_updates_click);
    EXPECT_EQ(entries[2].label, "OPEN GAME FOLDER");
    EXPECT_EQ(entries[2].icon, "glyphs/folder.svg");
    EXPECT_EQ(entries[2].on_click, &on_open_game_folder_click);
}

}  // namespace
}  // namespace vorn::views
