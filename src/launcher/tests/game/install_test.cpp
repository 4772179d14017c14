// Install, update and repair through the main button and REPAIR, against the dev server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/messages.h"
#include "game_server.h"
#include "launcher_rig.h"
#include "vorn_update/plan.h"

namespace vorn::launcher::testing {
namespace {

// Each rig in these tests works in the per-test data folder from GameTest, against the shared dev
// server.
class InstallTest : public GameTest {
protected:
    // Checks, expects an offer, and presses the main button; returns the Busy state it shows.
    game_state::Busy start_from_offer(LauncherRig& rig, const std::string& edition) {
        // The edition must be set before the check, since the check looks up that edition's
        // release.
        rig.act([&](Launcher& l, kit::Window&, auto&) { l.edition = edition; });
        rig.check();
        // EXPECT is used, not ASSERT, because this helper returns a value. If Busy is missing, a
        // default Busy is returned and the caller's own checks fail.
        EXPECT_TRUE(rig.wait_while<game_state::Checking>());
        EXPECT_TRUE(rig.state_as<game_state::UpdateAvailable>());
        rig.press_main();
        auto* busy = rig.state_as<game_state::Busy>();
        EXPECT_TRUE(busy);
        // The copy's progress still reaches the job's counter, which callers read after the job
        // ends.
        return busy ? *busy : game_state::Busy{};
    }
    // The stat result is not checked. A missing file leaves st zeroed, so its inode reads as 0.
    static ino_t inode(const std::filesystem::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    }
    // Gives the failure sentence for test messages, or a marker when the state is not Failed.
    static std::string failure(LauncherRig& rig) {
        auto* failed = rig.state_as<game_state::Failed>();
        return failed ? failed->message : "(not failed)";
    }
};

TEST_F(InstallTest, InstallsThenUpdatesOnlyWhatChanged) {
    const std::string edition = fresh_edition("inst");
    offer({{edition, "Vorn", true}});
    auto files = game_files();
    publish(edition, "1.0", 1, files);

    LauncherRig rig(host(), session());
    const game_state::Busy install = start_from_offer(rig, edition);
    EXPECT_EQ(install.label, "INSTALLING");
    // The first install downloads every byte: 17 + 3000 + 2000 = 5017.
    std::uint64_t all = 0;
    for (const auto& f : files) all += f.content.size();
    EXPECT_EQ(install.total, all) << "every chunk is downloaded";
    EXPECT_GE(install.started.time_since_epoch().count(), 0);
    // Progress updates request redraws, so the count must grow while the job runs.
    const int redraws = rig.redraw_requests();
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
    EXPECT_GT(rig.redraw_requests(), redraws);
    EXPECT_EQ(install.progress->load(), all);
    ASSERT_TRUE(rig.launcher().installed);
    EXPECT_EQ(rig.launcher().installed->version, "1.0");
    EXPECT_EQ(read_text(game_folder(edition) / "data/world.bin"), files[1].content);
    // run.sh is flagged executable in game_files, so it is written with mode 0755.
    EXPECT_EQ(std::filesystem::status(game_folder(edition) / "run.sh").permissions(),
              std::filesystem::perms(0755));

    // The next release changes one file of three.
    const ino_t world = inode(game_folder(edition) / "data/world.bin");
    // Only voice.bin changes, from 2000 bytes to 2500, so the update's total is exactly 2500.
    files[2].content = std::string(2500, 'V');
    publish(edition, "1.1", 2, files);
    const game_state::Busy update = start_from_offer(rig, edition);
    EXPECT_EQ(update.label, "UPDATING");
    EXPECT_EQ(update.total, 2500u);
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
    EXPECT_EQ(update.progress->load(), 2500u);
    EXPECT_EQ(rig.launcher().installed->version, "1.1");
    EXPECT_EQ(read_text(game_folder(edition) / "data/voice.bin"), files[2].content);
    // The same inode shows that world.bin was left in place, not rewritten.
    EXPECT_EQ(inode(game_folder(edition) / "data/world.bin"), world) << "an unchanged file stays";
}

TEST_F(InstallTest, RepairRewritesFromDiskAndDownloadsOnlyTheDamage) {
    const std::string edition = fresh_edition("rep");
    offer({{edition, "Vorn", true}});
    auto files = game_files();
    publish(edition, "1.0", 1, files);
    install(edition);

    LauncherRig rig(host(), session());
    rig.act([&](Launcher& l, kit::Window&, auto&) {
        l.edition = edition;
        // The rig learns of the game installed by install() by reading its manifest back from
        // disk.
        l.installed = update::read_installed_manifest(game_folder(edition));
    });
    ASSERT_TRUE(rig.launcher().installed);
    // Same length, one byte changed: only the chunk's hash can tell.
    std::string damaged = files[1].content;
    // A byte is changed without changing the length, so only the hash of the file's single chunk
    // can find the damage.
    damaged[10] = 'x';
    write_text(game_folder(edition) / "data/world.bin", damaged);

    rig.repair();
    auto* busy = rig.state_as<game_state::Busy>();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->label, "REPAIRING");
    EXPECT_EQ(busy->total, 1u) << "every chunk has a copy on disk, as far as memory knows";
    const auto progress = busy->progress;
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
    // The damaged chunk is the whole 3000-byte file, so progress ends at 3000 although the total
    // was 1.
    EXPECT_EQ(progress->load(), files[1].content.size());
    EXPECT_EQ(read_text(game_folder(edition) / "data/world.bin"), files[1].content);
}

// For each fault on the chunk downloads, the case either fails with its sentence and leaves
// nothing installed, or recovers and ends Ready. One damaged answer is retried, but a second one
// gives up.
TEST_F(InstallTest, FailedDownloadsLeaveTheGameAsItWas) {
    const std::string edition = fresh_edition("bad");
    offer({{edition, "Vorn", true}});
    auto files = game_files();
    publish(edition, "1.0", 1, files);
    const std::string chunks = "/api/releases/game/" + edition + "/chunks/*";
    struct Case {
        const char* what;
        std::string rule;
        std::optional<std::string> failed;
    } cases[] = {
        {"damaged twice", R"({"path":")" + chunks + R"(","corrupt":true,"times":2})",
         "A download came damaged, so nothing was changed. Try again."},
        {"damaged once", R"({"path":")" + chunks + R"(","corrupt":true,"times":1})", std::nullopt},
        {"refused",
         R"({"path":")" + chunks + R"(","status":503,"body":"{\"error\":\"Resting.\"}"})",
         "Resting."},
        {"unreachable", R"({"path":")" + chunks + R"(","close":true})",
         std::string(messages::unreachable)},
    };
    for (const auto& c : cases) {
        // Faults stay on the shared server between rigs, and the data folder is removed, so each
        // case starts with no rules but its own and nothing installed.
        server().clear_faults();
        fault(c.rule);
        std::filesystem::remove_all(data_dir());
        LauncherRig rig(host(), session());
        const game_state::Busy busy = start_from_offer(rig, edition);
        ASSERT_TRUE(rig.wait_while<game_state::Busy>()) << c.what;
        if (c.failed) {
            EXPECT_EQ(failure(rig), *c.failed) << c.what;
            EXPECT_FALSE(rig.launcher().installed) << c.what;
            EXPECT_FALSE(std::filesystem::exists(game_folder(edition) / "run.sh")) << c.what;
        } else {
            EXPECT_TRUE(rig.state_as<game_state::Ready>()) << c.what << ": " << failure(rig);
            // A damaged answer was downloaded too; chunks differ in size, so the exact
            // amount depends on which one came first.
            EXPECT_GT(busy.progress->load(), busy.total) << c.what;
        }
    }
}

// Installs 1.0, then publishes 1.1 with a changed voice.bin, so the rig's first job is an update.
TEST_F(InstallTest, SecondStartWhileAJobRunsOnTheFolderIsRefused) {
    const std::string edition = fresh_edition("twice");
    offer({{edition, "Vorn", true}});
    auto files = game_files();
    publish(edition, "1.0", 1, files);
    install(edition);
    files[2].content = "new voice";
    publish(edition, "1.1", 2, files);
    // The first job must outlast a whole update check, also on a loaded machine.
    fault(R"({"path":"/api/releases/game/)" + edition + R"(/chunks/*","delayMs":4000,"times":1})");

    LauncherRig rig(host(), session());
    rig.act([&](Launcher& l, kit::Window&, auto&) {
        l.installed = update::read_installed_manifest(game_folder(edition));
    });
    const game_state::Busy first = start_from_offer(rig, edition);
    ASSERT_EQ(first.label, "UPDATING");
    // Signed out and in again while the update runs: the new home screen offers it again.
    rig.act([&](Launcher& l, kit::Window& w, auto& cx) {
        // Setting the screen to Door and then to a fresh Ready Home is what signing out and in
        // again does to the screen.
        l.screen = screen::Door{};
        l.screen = screen::Home{session(), game_state::Ready{}};
        // The running job has not yet written 1.1, so the check offers the update again.
        l.check_for_updates(w, cx);
    });
    ASSERT_TRUE(rig.wait_while<game_state::Checking>());
    ASSERT_TRUE(rig.state_as<game_state::UpdateAvailable>())
        << "the first job has not ended; state " << rig.state().index() << " " << failure(rig);
    ASSERT_TRUE(rig.launcher().installed);
    // Neither the main button nor REPAIR starts a job while the first one holds the folder, and
    // neither requests a redraw.
    const int redraws = rig.redraw_requests();
    rig.press_main();
    rig.repair();
    EXPECT_TRUE(rig.state_as<game_state::UpdateAvailable>()) << "neither started a second job";
    EXPECT_EQ(rig.redraw_requests(), redraws);

    // The first job's end shows on the home screen now showing, and frees the folder.
    ASSERT_TRUE(rig.wait_until([&] { return rig.state_as<game_state::Ready>() != nullptr; }));
    EXPECT_EQ(rig.launcher().installed->version, "1.1");
    rig.repair();
    ASSERT_TRUE(rig.state_as<game_state::Busy>());
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
}

TEST_F(InstallTest, AnInstallOutlivesTheHomeScreen) {
    const std::string edition = fresh_edition("away");
    offer({{edition, "Vorn", true}});
    publish(edition, "1.0", 1, game_files());
    // One delayed chunk keeps the job running while the screen is replaced by the form.
    fault(R"({"path":"/api/releases/game/)" + edition + R"(/chunks/*","delayMs":200,"times":1})");

    LauncherRig rig(host(), session());
    start_from_offer(rig, edition);
    rig.act([](Launcher& l, kit::Window&, auto&) { l.screen = screen::Door{}; });
    // The installed state is recorded even though the form is showing, and the screen stays on the
    // form.
    ASSERT_TRUE(rig.wait_until([&] { return rig.launcher().installed.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<screen::Door>(rig.launcher().screen));
    EXPECT_TRUE(std::filesystem::exists(game_folder(edition) / "run.sh"));
}

TEST_F(InstallTest, FailuresOnThisComputerEndInTheirSentences) {
    const std::string edition = fresh_edition("local");
    Host no_data_folder = host();
    // With no variable set there is no data folder, so the job fails with
    // messages::no_game_folder.
    no_data_folder.env = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // A plain file where the apply stages its files.
    std::filesystem::create_directories(data_dir() / "game");
    // A plain file named "<edition>.next" blocks the staging folder, so the operating system's
    // error shows in the sentence.
    write_text(data_dir() / "game" / (edition + ".next"), "");
    struct Case {
        const char* what;
        Host host;
        std::string message;
    } cases[] = {
        {"no data folder", no_data_folder, std::string(messages::no_game_folder)},
        {"the staging folder cannot be made", host(),
         "Vorn could not be written to this computer: Not a directory (os error 20)."},
    };
    for (const auto& c : cases) {
        LauncherRig rig(c.host, session());
        rig.act([&](Launcher& l, kit::Window& w, auto& cx) {
            l.edition = edition;
            // An empty manifest is enough, because both failures happen before anything is
            // downloaded.
            l.start_apply(std::make_shared<const update::Manifest>(), false, w, cx);
        });
        ASSERT_TRUE(rig.state_as<game_state::Busy>()) << c.what;
        ASSERT_TRUE(rig.wait_while<game_state::Busy>()) << c.what;
        EXPECT_EQ(failure(rig), c.message) << c.what;
    }
}

TEST_F(InstallTest, ASuccessWhoseStateDoesNotReadBackLeavesNothingInstalled) {
    const std::string edition = fresh_edition("unread");
    // The apply writes the manifest it is given as the installed state; one whose run file it
    // does not list is not read back.
    update::Manifest odd;
    odd.product = update::Product::game(update::Edition{edition});
    odd.version = "1.0";
    odd.sequence = 1;
    odd.run = "missing";
    odd.files = {{"readme", 0, false, {}}};
    LauncherRig rig(host(), session());
    rig.act([&](Launcher& l, kit::Window& w, auto& cx) {
        l.edition = edition;
        // installed is set beforehand, so clearing it shows that the unreadable state replaced it.
        l.installed = odd;
        l.start_apply(std::make_shared<const update::Manifest>(odd), false, w, cx);
    });
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
    EXPECT_FALSE(rig.launcher().installed);
    EXPECT_TRUE(read_text(data_dir() / "game" / (edition + ".json"))) << "the apply succeeded";
}

TEST_F(InstallTest, GameStateMovesKeepTheGenerationAndTheMenus) {
    const std::string edition = fresh_edition("moves");
    offer({{edition, "Vorn", true}});
    publish(edition, "1.0", 1, game_files());
    LauncherRig rig(host(), session());
    rig.act([&](Launcher& l, kit::Window&, auto&) {
        l.edition = edition;
        // A nonzero generation and open menus show that neither the check nor the install resets
        // them.
        l.generation = 5;
        l.account_menu_open = l.game_menu_open = true;
    });
    const auto unchanged = [&](const char* step) {
        EXPECT_EQ(rig.launcher().generation, 5u) << step;
        EXPECT_TRUE(rig.launcher().account_menu_open) << step;
        EXPECT_TRUE(rig.launcher().game_menu_open) << step;
    };
    rig.check();
    unchanged("check started");
    ASSERT_TRUE(rig.wait_while<game_state::Checking>());
    ASSERT_TRUE(rig.state_as<game_state::UpdateAvailable>()) << failure(rig);
    unchanged("check ended");
    rig.press_main();
    ASSERT_TRUE(rig.state_as<game_state::Busy>());
    unchanged("install started");
    ASSERT_TRUE(rig.wait_while<game_state::Busy>());
    ASSERT_TRUE(rig.state_as<game_state::Ready>()) << failure(rig);
    unchanged("install ended");
}

TEST_F(InstallTest, StartsOnlyOnTheHomeScreenWithAnEdition) {
    auto manifest = std::make_shared<const update::Manifest>();
    LauncherRig rig(host(), session());
    // With no edition chosen, start_apply leaves the state Ready.
    rig.act([&](Launcher& l, kit::Window& w, auto& cx) { l.start_apply(manifest, false, w, cx); });
    EXPECT_TRUE(rig.state_as<game_state::Ready>()) << "no edition chosen";
    rig.act([&](Launcher& l, kit::Window& w, auto& cx) {
        l.edition = "main";
        l.screen = screen::Door{};
        // Off the home screen, start_apply changes nothing and requests no redraw.
        l.start_apply(manifest, false, w, cx);
    });
    EXPECT_TRUE(std::holds_alternative<screen::Door>(rig.launcher().screen));
    EXPECT_EQ(rig.redraw_requests(), 0);
}

}  // namespace
}  // namespace vorn::launcher::testing
