// Starting the game from the main button: its folder, no arguments, the device token; the
// launcher quits once it runs, and a failed start can be retried.
#include <gtest/gtest.h>

#include <sstream>

#include "core/spawn_game.h"
#include "game_server.h"
#include "launcher_rig.h"
#include "vorn_update/plan.h"

namespace vorn::launcher::testing {
namespace {

// A game that writes where it ran, its arguments and its token to `record`, then ends.
std::string recording_game(const std::filesystem::path& record) {
    return "#!/bin/sh\n"
           "{ pwd; echo \"$#:$*\"; echo \"token=$VORN_DEVICE_TOKEN\"; echo \"extra=$VORN_EXTRA\"; "
           "} > '" +
           record.string() + ".part' && mv '" + record.string() + ".part' '" + record.string() +
           "'\n";
}

class PlayTest : public GameTest {
protected:
    // Installs a recording game and gives a rig on the home screen with it installed.
    std::unique_ptr<LauncherRig> installed_rig(GameState state) {
        edition_ = fresh_edition("play");
        offer({{edition_, "Vorn", true}});
        publish(edition_, "1.0", 1, game_files(recording_game(record())));
        install(edition_);
        auto rig = std::make_unique<LauncherRig>(host(), session(), std::move(state));
        rig->act([&](Launcher& l, kit::Window&, auto&) {
            l.edition = edition_;
            l.installed = update::read_installed_manifest(game_folder(edition_));
        });
        return rig;
    }
    std::filesystem::path record() const { return record_dir_.path() / "ran.txt"; }
    bool wait_for_record(LauncherRig& rig) {
        return rig.wait_until([&] { return std::filesystem::exists(record()); });
    }

    std::string edition_;
    ts::TempDir record_dir_;
};

TEST_F(PlayTest, StartsTheGameInItsFolderWithTheTokenAndQuits) {
    auto rig = installed_rig(game_state::Ready{});
    rig->press_main();
    EXPECT_TRUE(rig->app().quit_requested());
    EXPECT_TRUE(rig->state_as<game_state::Ready>());
    ASSERT_TRUE(wait_for_record(*rig));
    const std::string expected = std::filesystem::canonical(game_folder(edition_)).string() +
                                 "\n0:\ntoken=" + session()->device_token + "\nextra=\n";
    EXPECT_EQ(read_text(record()), expected);
}

TEST_F(PlayTest, AFailedStartIsShownAndTheButtonRetries) {
    auto rig = installed_rig(game_state::Ready{});
    const auto run = game_folder(edition_) / "run.sh";
    const std::string script = read_text(run).value();
    std::filesystem::remove(run);

    rig->press_main();
    auto* failed = rig->state_as<game_state::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "Vorn did not start: No such file or directory (os error 2).");
    EXPECT_FALSE(rig->app().quit_requested());

    write_text(run, script);
    std::filesystem::permissions(run, std::filesystem::perms(0644));
    rig->press_main();
    ASSERT_TRUE(rig->state_as<game_state::Failed>());
    EXPECT_EQ(rig->state_as<game_state::Failed>()->message,
              "Vorn did not start: Permission denied (os error 13).");

    std::filesystem::permissions(run, std::filesystem::perms(0755));
    rig->press_main();
    EXPECT_TRUE(rig->state_as<game_state::Ready>());
    EXPECT_TRUE(rig->app().quit_requested());
    EXPECT_TRUE(wait_for_record(*rig));
}

TEST_F(PlayTest, WithoutADataFolderTheGameCannotBeFound) {
    auto rig = installed_rig(game_state::Ready{});
    rig->act([](Launcher& l, kit::Window&, auto&) {
        l.host.env = [](const char*) { return std::optional<std::string>(); };
    });
    rig->press_main();
    ASSERT_TRUE(rig->state_as<game_state::Failed>());
    EXPECT_EQ(rig->state_as<game_state::Failed>()->message,
              "This computer has no folder for Vorn.");
}

TEST_F(PlayTest, ButtonDoesNothingWhereThereIsNothingToDo) {
    struct Case {
        const char* what;
        GameState state;
        bool forget_edition;
    } cases[] = {
        {"checking", game_state::Checking{}, false},
        {"not out yet", game_state::NotOutYet{}, false},
        {"busy",
         game_state::Busy{"INSTALLING", 1, std::make_shared<std::atomic<std::uint64_t>>(0), {}},
         false},
        {"ready without an edition", game_state::Ready{}, true},
    };
    for (const auto& c : cases) {
        auto rig = installed_rig(c.state);
        if (c.forget_edition) rig->act([](Launcher& l, kit::Window&, auto&) { l.edition.reset(); });
        const int redraws = rig->redraw_requests();
        rig->press_main();
        EXPECT_EQ(rig->state().index(), c.state.index()) << c.what;
        EXPECT_EQ(rig->redraw_requests(), redraws) << c.what;
        EXPECT_FALSE(rig->app().quit_requested()) << c.what;
    }
}

TEST_F(PlayTest, FailedWithNothingInstalledChecksAgain) {
    LauncherRig rig(host(), session(), game_state::Failed{"Can't reach the Vorn server."});
    rig.press_main();
    EXPECT_TRUE(rig.state_as<game_state::Checking>());
}

TEST(SpawnGame, ReplacesAnInheritedTokenAndKeepsTheRestOfTheEnvironment) {
    ts::TempDir folder;
    const auto record = folder.path() / "ran.txt";
    write_text(folder.path() / "game", recording_game(record));
    std::filesystem::permissions(folder.path() / "game", std::filesystem::perms(0755));
    std::string path = "PATH=/usr/bin:/bin", stale = "VORN_DEVICE_TOKEN=stale",
                extra = "VORN_EXTRA=kept";
    char* env[] = {path.data(), stale.data(), extra.data(), nullptr};

    ASSERT_TRUE(spawn_game(folder.path(), "game", "", env));
    ASSERT_TRUE(kit::run_until([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(read_text(record),
              std::filesystem::canonical(folder.path()).string() + "\n0:\ntoken=\nextra=kept\n");
}

TEST(SpawnGame, GivesTheGameExactlyOneTokenTheLaunchersAndKeepsTheRest) {
    // A shell shows only the last of two entries of one name; a game's getenv takes the first. So
    // the game copies its environment as it was handed over, every entry in order.
    const std::string path = "PATH=/usr/bin:/bin", token = "VORN_DEVICE_TOKEN=tok-1";
    struct Case {
        const char* name;
        std::vector<std::string> inherited;
        std::vector<std::string> given;
    };
    const Case cases[] = {
        {"none inherited", {path, "VORN_EXTRA=kept"}, {path, "VORN_EXTRA=kept", token}},
        {"one inherited",
         {path, "VORN_DEVICE_TOKEN=stale", "VORN_EXTRA=kept"},
         {path, "VORN_EXTRA=kept", token}},
        {"two inherited, one empty",
         {"VORN_DEVICE_TOKEN=", path, "VORN_DEVICE_TOKEN=stale"},
         {path, token}},
        {"names that only start alike",
         {path, "VORN_DEVICE_TOKENS=a", "VORN_DEVICE_TOKEN_OLD=b"},
         {path, "VORN_DEVICE_TOKENS=a", "VORN_DEVICE_TOKEN_OLD=b", token}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts::TempDir folder;
        const auto record = folder.path() / "environ";
        write_text(folder.path() / "game", "#!/bin/sh\ncat /proc/$$/environ > '" +
                                               record.string() + ".part' && mv '" +
                                               record.string() + ".part' '" + record.string() +
                                               "'\n");
        std::filesystem::permissions(folder.path() / "game", std::filesystem::perms(0755));
        std::vector<std::string> inherited = c.inherited;
        std::vector<char*> env;
        for (auto& entry : inherited) env.push_back(entry.data());
        env.push_back(nullptr);

        ASSERT_TRUE(spawn_game(folder.path(), "game", "tok-1", env.data()));
        ASSERT_TRUE(kit::run_until([&] { return std::filesystem::exists(record); },
                                   std::chrono::seconds(30)));
        std::vector<std::string> given;
        std::istringstream raw(read_text(record).value_or(""));
        for (std::string entry; std::getline(raw, entry, '\0');) given.push_back(entry);
        EXPECT_EQ(given, c.given);
    }
}

}  // namespace
}  // namespace vorn::launcher::testing
