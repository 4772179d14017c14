// The update check against the dev server: which edition, what is installed, what is offered,
// and the state the home screen ends in.
#include "launcher/update_check.h"

#include <gtest/gtest.h>

#include "core/messages.h"
#include "game_server.h"
#include "launcher_rig.h"

namespace vorn::launcher::testing {
namespace {

const std::string editions_path = "/api/releases/editions/linux-x86_64";

class UpdateCheckTest : public GameTest {
protected:
    // Checks from the home screen with the given saved edition and waits for the result.
    void run_check(LauncherRig& rig, std::optional<std::string> saved) {
        rig.act([&](Launcher& l, kit::Window&, auto&) { l.edition = saved; });
        rig.check();
        ASSERT_TRUE(rig.state_as<game_state::Checking>());
        ASSERT_TRUE(rig.wait_while<game_state::Checking>());
    }
    std::optional<std::string> remembered() const { return read_text(data_dir() / "edition.txt"); }
    std::string failure(LauncherRig& rig) {
        auto* failed = rig.state_as<game_state::Failed>();
        return failed ? failed->message : "(not failed)";
    }
};

TEST_F(UpdateCheckTest, StaffAndUnavailableEditionsLeaveNothingToInstall) {
    const std::string other = fresh_edition("other");
    struct Case {
        const char* what;
        std::vector<ts::SeedEdition> list;
        std::optional<std::string> edition;
    } cases[] = {
        {"staff only", {{"staff", "Staff", true}}, std::nullopt},
        {"invalid names only", {{"Main", "", true}, {"-x", "", true}}, std::nullopt},
        {"staff and an unavailable edition",
         {{"staff", "Staff", true}, {other, "Other", false}},
         other},
    };
    for (const auto& c : cases) {
        LauncherRig rig(host(), session());
        offer(c.list);
        run_check(rig, "staff");
        EXPECT_TRUE(rig.state_as<game_state::NotOutYet>()) << c.what;
        EXPECT_EQ(rig.launcher().edition, c.edition) << c.what;
        EXPECT_FALSE(rig.launcher().installed) << c.what;
        EXPECT_FALSE(remembered()) << c.what << ": nothing was looked up, nothing remembered";
    }
}

TEST_F(UpdateCheckTest, SavedEditionIsKeptWhileItIsOffered) {
    const std::string first = fresh_edition("first"), saved = fresh_edition("saved");
    publish(first, "1.0", 1, game_files());
    publish(saved, "2.0", 1, game_files());

    LauncherRig rig(host(), session());
    offer({{first, "First", true}, {saved, "Saved", true}});
    run_check(rig, saved);
    auto* offer_state = rig.state_as<game_state::UpdateAvailable>();
    ASSERT_TRUE(offer_state);
    EXPECT_EQ(offer_state->manifest->version, "2.0");
    EXPECT_EQ(rig.launcher().edition, saved);
    EXPECT_EQ(remembered(), saved);
    EXPECT_EQ(rig.launcher().editions.size(), 2u);

    // Listed but not available: the first available one is used and remembered instead.
    offer({{first, "First", true}, {saved, "Saved", false}});
    run_check(rig, saved);
    ASSERT_TRUE(rig.state_as<game_state::UpdateAvailable>());
    EXPECT_EQ(rig.launcher().edition, first);
    EXPECT_EQ(remembered(), first);
}

TEST_F(UpdateCheckTest, ReadsTheInstalledStateOfTheChosenEditionNotTheSavedOne) {
    const std::string saved = fresh_edition("saved"), chosen = fresh_edition("chosen");
    publish(saved, "1.0", 1, game_files());
    publish(chosen, "2.0", 1, game_files());
    install(saved);
    install(chosen);
    struct Case {
        const char* what;
        std::vector<ts::SeedEdition> list;
        bool offered;  // else not out yet
    } cases[] = {
        {"the saved edition is not available",
         {{saved, "Saved", false}, {chosen, "Chosen", true}},
         true},
        {"the chosen edition is not available either", {{chosen, "Chosen", false}}, false},
    };
    for (const auto& c : cases) {
        LauncherRig rig(host(), session());
        offer(c.list);
        run_check(rig, saved);
        EXPECT_EQ(rig.launcher().edition, chosen) << c.what;
        ASSERT_TRUE(rig.launcher().installed) << c.what;
        EXPECT_EQ(rig.launcher().installed->version, "2.0") << c.what;
        if (c.offered)
            EXPECT_TRUE(rig.state_as<game_state::Ready>()) << c.what << ": " << failure(rig);
        else
            EXPECT_TRUE(rig.state_as<game_state::NotOutYet>()) << c.what;
    }
}

TEST_F(UpdateCheckTest, ComparesTheOfferWithTheInstalledState) {
    const std::string edition = fresh_edition("cmp");
    offer({{edition, "Vorn", true}});
    publish(edition, "1.0", 5, game_files());
    install(edition);
    // The check reads the installed-state file, not the folder.
    std::filesystem::remove(game_folder(edition) / "data/voice.bin");

    LauncherRig rig(host(), session());
    run_check(rig, edition);
    EXPECT_TRUE(rig.state_as<game_state::Ready>());
    ASSERT_TRUE(rig.launcher().installed);
    EXPECT_EQ(rig.launcher().installed->version, "1.0");

    // Only the version text differs.
    publish(edition, "1.0b", 5, game_files());
    rig.check();
    auto* checking = rig.state_as<game_state::Checking>();
    ASSERT_TRUE(checking);
    EXPECT_EQ(checking->version, "1.0") << "the installed version stays on show";
    ASSERT_TRUE(rig.wait_while<game_state::Checking>());
    ASSERT_TRUE(rig.state_as<game_state::UpdateAvailable>());

    // A rollback to a lower sequence is refused like any unsigned download.
    publish(edition, "0.9", 4, game_files());
    run_check(rig, edition);
    EXPECT_EQ(failure(rig), messages::not_signed);
}

TEST_F(UpdateCheckTest, FailuresOfTheListAndTheRelease) {
    const std::string installed = fresh_edition("inst"), bare = fresh_edition("bare");
    offer({{installed, "Installed", true}, {bare, "Bare", true}});
    publish(installed, "1.0", 1, game_files());
    publish(bare, "1.0", 1, game_files());
    install(installed);
    const std::string release_path = "/api/releases/game/";

    struct Case {
        const char* what;
        std::string rule;
        std::string saved;
        std::optional<std::string> failed;  // none: Ready
        bool list_read;
    } cases[] = {
        {"list unreachable, game installed", R"({"path":")" + editions_path + R"(","close":true})",
         installed, std::nullopt, false},
        {"list unreachable, nothing installed",
         R"({"path":")" + editions_path + R"(","close":true})", bare,
         std::string(messages::unreachable), false},
        {"list refused, game installed",
         R"({"path":")" + editions_path +
             R"(","status":401,"body":"{\"error\":\"Sign in again.\"}"})",
         installed, "Sign in again.", false},
        {"list damaged",
         R"({"path":")" + editions_path +
             R"(","status":200,"body":"{\"editions\":[{\"name\":\"a\",\"available\":true}]}"})",
         installed, "The list of editions is damaged. Try again later.", false},
        {"release unreachable, game installed",
         R"({"path":")" + release_path + installed + R"(/linux-x86_64","close":true})", installed,
         std::nullopt, true},
        {"release unreachable, nothing installed",
         R"({"path":")" + release_path + bare + R"(/linux-x86_64","close":true})", bare,
         std::string(messages::unreachable), true},
        {"release refused, game installed",
         R"({"path":")" + release_path + installed +
             R"(/linux-x86_64","status":503,"body":"{\"error\":\"Resting.\"}"})",
         installed, "Resting.", true},
        {"release damaged, game installed",
         R"({"path":")" + release_path + installed +
             R"(/linux-x86_64","status":200,"body":"{\"key\":1}"})",
         installed, std::string(messages::release_damaged), true},
    };
    for (const auto& c : cases) {
        server().clear_faults();
        fault(c.rule);
        std::filesystem::remove(data_dir() / "edition.txt");
        LauncherRig rig(host(), session());
        const std::vector<Listed> shown = {{"shown", "Shown before", true}};
        rig.act([&](Launcher& l, kit::Window&, auto&) { l.editions = shown; });
        run_check(rig, c.saved);
        if (c.failed)
            EXPECT_EQ(failure(rig), *c.failed) << c.what;
        else
            EXPECT_TRUE(rig.state_as<game_state::Ready>()) << c.what << ": " << failure(rig);
        EXPECT_EQ(rig.launcher().edition, c.saved) << c.what;
        EXPECT_EQ(rig.launcher().installed.has_value(), c.saved == installed) << c.what;
        EXPECT_EQ(rig.launcher().editions.size(), c.list_read ? 2u : 1u) << c.what;
        EXPECT_EQ(remembered(), c.saved) << c.what << ": written back or looked up";
    }
}

TEST_F(UpdateCheckTest, ResultAfterSignOutIsStoredButLeavesTheFormAlone) {
    const std::string edition = fresh_edition("late");
    offer({{edition, "Late", true}});
    publish(edition, "1.0", 1, game_files());
    install(edition);

    LauncherRig rig(host(), session());
    rig.check();
    // Signed out before the result can arrive: it comes through the event loop.
    rig.act([](Launcher& l, kit::Window&, auto&) { l.screen = screen::Door{}; });
    ASSERT_TRUE(rig.wait_until([&] { return !rig.launcher().editions.empty(); }));
    EXPECT_TRUE(std::holds_alternative<screen::Door>(rig.launcher().screen));
    EXPECT_EQ(rig.launcher().edition, edition);
    EXPECT_TRUE(rig.launcher().installed);
}

TEST_F(UpdateCheckTest, WindowActivationChecksOnlyASettledHomeScreen) {
    auto offered = std::make_shared<const update::Manifest>();
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    struct Case {
        const char* what;
        Screen screen;
        bool active;
        bool checks;
    } cases[] = {
        {"ready", screen::Home{session(), game_state::Ready{}}, true, true},
        {"not out yet", screen::Home{session(), game_state::NotOutYet{}}, true, true},
        {"update available", screen::Home{session(), game_state::UpdateAvailable{offered}}, true,
         true},
        {"failed", screen::Home{session(), game_state::Failed{"x"}}, true, true},
        {"focus lost", screen::Home{session(), game_state::Ready{}}, false, false},
        {"checking", screen::Home{session(), game_state::Checking{}}, true, false},
        {"busy", screen::Home{session(), game_state::Busy{"UPDATING", 1, counter, {}}}, true,
         false},
        {"account form", screen::Door{}, true, false},
    };
    for (const auto& c : cases) {
        LauncherRig rig(host(), session());
        rig.window().set_active_for_testing(c.active);
        rig.act([&](Launcher& l, kit::Window& w, auto& cx) {
            l.screen = c.screen;
            l.on_window_activation(w, cx);
        });
        const auto* home = std::get_if<screen::Home>(&rig.launcher().screen);
        const bool checking = home && std::holds_alternative<game_state::Checking>(home->state);
        const bool was_checking =
            std::holds_alternative<screen::Home>(c.screen) &&
            std::holds_alternative<game_state::Checking>(std::get<screen::Home>(c.screen).state);
        EXPECT_EQ(checking && !was_checking, c.checks) << c.what;
        EXPECT_EQ(rig.redraw_requests(), c.checks ? 1 : 0) << c.what;
        if (c.checks) {
            ASSERT_TRUE(rig.wait_while<game_state::Checking>()) << c.what;
        }
    }
}

TEST(VersionKeptWhileChecking, TakesItFromTheStateBeingReplaced) {
    update::Manifest installed;
    installed.version = "1.0";
    auto offered = std::make_shared<update::Manifest>();
    offered->version = "2.0";
    const std::optional<update::Manifest> none;
    struct Case {
        const char* what;
        GameState state;
        std::optional<update::Manifest> installed;
        std::optional<std::string> kept;
    } cases[] = {
        {"checking keeps its own", game_state::Checking{"0.5"}, installed, "0.5"},
        {"checking without text", game_state::Checking{}, installed, std::nullopt},
        {"offer with nothing installed", game_state::UpdateAvailable{offered}, none, "2.0"},
        {"offer over an install", game_state::UpdateAvailable{offered}, installed, "1.0"},
        {"failed with an install", game_state::Failed{"x"}, installed, "1.0"},
        {"not out yet, nothing installed", game_state::NotOutYet{}, none, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version_kept_while_checking(c.state, c.installed), c.kept) << c.what;
}

}  // namespace
}  // namespace vorn::launcher::testing
