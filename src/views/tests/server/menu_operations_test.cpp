// The game menu's operations against the dev server, picked with the mouse on the drawn panel:
// REPAIR turns the panel into the "REPAIRING" progress, OPEN GAME FOLDER starts "xdg-open" on
// the edition's folder (the stand-in writes down what it was given).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "core/update_check_job.h"
#include "game_server.h"
#include "home_rig.h"
#include "xdg_open_stand_in.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using launcher::testing::GameTest;
using launcher::testing::read_text;
namespace gs = launcher::game_state;

// Each test here gets its editions, its dev server state and its host from GameTest;
// installed_home leaves a rig whose game menu is already open, so a test only has to click an
// entry.
class MenuOperations : public GameTest {
protected:
    // A home screen on the installed edition, its menu open.
    std::unique_ptr<testing::HomeRig> installed_home(const std::string& edition) {
        // The edition is offered, published as 1.0 with the test game files and installed before
        // the rig exists, so that installed_state below finds a manifest and the EXPECT_TRUE after
        // it holds.
        offer({{edition, "Vorn Repair", true}});
        publish(edition, "1.0", 1, launcher::testing::game_files());
        install(edition);
        auto rig = std::make_unique<testing::HomeRig>(gs::Ready{});
        rig->change([&](launcher::Launcher& l) {
            l.host = host();
            l.edition = edition;
            l.installed = launcher::installed_state(edition, host().env);
            l.screen = launcher::screen::Home{session(), gs::Ready{}};
        });
        EXPECT_TRUE(rig->launcher().installed);
        // Bounds come from the last drawn frame: one render before the click finds the menu key,
        // and one after it gives the menu's entries bounds.
        rig->render();
        rig->harness().click(rig->bounds("game-menu-key")->center());
        rig->render();
        return rig;
    }
};

TEST_F(MenuOperations, RepairTurnsThePanelIntoRepairingProgress) {
    const std::string edition = fresh_edition("repair");
    auto rig = installed_home(edition);
    // Damage a file: the repair writes it anew.
    launcher::testing::write_text(game_folder(edition) / "data/world.bin", "broken");

    // The click itself closes the menu and puts the Launcher in Busy, so both are checked before
    // any event loop runs.
    rig->harness().click(rig->bounds("repair")->center());
    EXPECT_FALSE(rig->launcher().game_menu_open);
    const auto* busy = std::get_if<gs::Busy>(&rig->state());
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->label, "REPAIRING");
    rig->render("menu-repairing");
    EXPECT_FALSE(rig->bounds("game-menu"));
    // The progress header and the busy button both say so.
    int repairing = 0;
    // Exactly two painted items read "REPAIRING", the progress header and the busy button; a third
    // copy or a missing one fails the count.
    for (const auto& p : rig->harness().window().painted()) repairing += p.content == "REPAIRING";
    EXPECT_EQ(repairing, 2);

    // run_until pumps events until the repair leaves Busy, for at most 20 s; afterwards the
    // damaged file must hold the 3000 'w' bytes that the repair writes in place of "broken".
    ASSERT_TRUE(
        kit::run_until([&] { return !std::holds_alternative<gs::Busy>(rig->state()); }, 20s));
    EXPECT_TRUE(std::holds_alternative<gs::Ready>(rig->state()));
    EXPECT_EQ(read_text(game_folder(edition) / "data/world.bin"), std::string(3000, 'w'));
}

// Zombie children of this process that ran `name`.
int zombies_named(const std::string& name) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = read_text(entry.path() / "stat");
        // A process that ended between listing and reading has no stat file left and is skipped.
        if (!stat) continue;
        // pid (comm) state ppid ...
        const auto open = stat->find('('), close = stat->rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat->substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        count +=
            stat->substr(open + 1, close - open - 1) == name && state == 'Z' && ppid == ::getpid();
    }
    return count;
}

TEST_F(MenuOperations, OpenGameFolderStartsXdgOpenWithTheFolderAloneAndReapsIt) {
    // The record of an earlier test would satisfy the wait below at once, so it is removed first.
    std::filesystem::remove(testing::xdg_open_record());
    // A data folder whose name a shell would split and expand.
    const vorn::test_support::TempDir base;
    const auto home = base.path() / "a b; $(touch pwned) `x` *";
    testing::HomeRig rig(gs::Ready{}, update::Manifest{});
    rig.change([&](launcher::Launcher& l) {
        l.host = host();
        // Only XDG_DATA_HOME is answered, so the game folder lands at home/vorn/game/main.
        l.host.env = [home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME") return home.string();
            return std::nullopt;
        };
        l.edition = "main";
    });
    rig.render();
    rig.harness().click(rig.bounds("game-menu-key")->center());
    rig.render();
    rig.harness().click(rig.bounds("folder")->center());
    EXPECT_FALSE(rig.launcher().game_menu_open);
    EXPECT_TRUE(std::holds_alternative<gs::Ready>(rig.state())) << "the Launcher is not changed";

    ASSERT_TRUE(
        kit::run_until([&] { return std::filesystem::exists(testing::xdg_open_record()); }, 10s));
    // A count of 1 and the whole path on one line show the folder was passed as a single argument,
    // without being split at its spaces.
    EXPECT_EQ(read_text(testing::xdg_open_record()),
              "1\n" + (home / "vorn" / "game" / "main").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(base.path() / "pwned"));
    EXPECT_TRUE(kit::run_until([] { return zombies_named("xdg-open") == 0; }, 10s))
        << "the ended xdg-open is reaped";
}

TEST_F(MenuOperations, OpenGameFolderWithoutAnEditionDoesNothing) {
    std::filesystem::remove(testing::xdg_open_record());
    testing::HomeRig rig(gs::Failed{"x"});
    rig.change([&](launcher::Launcher& l) {
        l.host = host();
        l.installed = update::Manifest{};
    });
    rig.render();
    rig.harness().click(rig.bounds("game-menu-key")->center());
    rig.render();
    rig.harness().click(rig.bounds("folder")->center());
    // The predicate is never true, so this only pumps events for 300 ms, time enough for any
    // xdg-open started by the click to leave its record.
    kit::run_until([] { return false; }, 300ms);
    EXPECT_FALSE(std::filesystem::exists(testing::xdg_open_record()));
}

}  // namespace
}  // namespace vorn::views
