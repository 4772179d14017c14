// The whole journey through the real window, one step after the other: each step starts where
// the one before left the launcher, its files and the server, and skips once one has failed.
// Everything is read from the screen (screenshots probed where the views put their elements)
// and from the files on disk.
#include "journey.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "screen.h"
#include "vorn_test_support/seed.h"

namespace vorn::journey {
namespace {

namespace x = kit::x11_testing;

bool seen(const QImage& w, Seen what) {
    return classify(w) == what;
}

// The game panel: READY with PLAY; INSTALL or UPDATE on offer; a job or a check running.
bool ready(const QImage& w) {
    return seen(w, Seen::Home) && main_button_primary(w) && status_has_right_label(w);
}
bool offered(const QImage& w) {
    return seen(w, Seen::Home) && main_button_primary(w) && !status_has_right_label(w);
}
bool working(const QImage& w) {
    return seen(w, Seen::Home) && !main_button_primary(w);
}

// The game's files as installed: path to inode.
std::map<std::string, ino_t> inodes(const fs::path& folder) {
    std::map<std::string, ino_t> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        out[entry.path().lexically_relative(folder).string()] = st.st_ino;
    }
    return out;
}

class Journey : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (failed_) GTEST_SKIP() << "an earlier step of the journey failed";
    }
    void TearDown() override {
        if (HasFailure()) failed_ = true;
    }

    // The game's installed files are those of the release, byte for byte.
    static void expect_installed(const std::string& version) {
        for (const auto& [path, content] : world().game_files(version))
            EXPECT_TRUE(read_file(world().game_dir() / path) == content) << path;
    }
    // Starts the launcher and waits for READY (shot NAME).
    static std::unique_ptr<Launch> start_ready(const std::string& name) {
        auto run = std::make_unique<Launch>(world(), world().launcher_copy());
        EXPECT_TRUE(run->find()) << "the launcher's window did not show";
        EXPECT_TRUE(run->activate()) << "the launcher did not take the focus";
        if (!run->await(name, ready)) {
            ADD_FAILURE() << "READY did not show";
            return nullptr;
        }
        return run;
    }
    // Press PLAY: the launcher ends and the stand-in game records its start.
    static void play(Launch& run, const std::string& version, const std::string& shot) {
        const std::size_t before = world().played().size();
        run.click(main_button.left() + 20, main_button.center().y());
        EXPECT_EQ(run.exit_status(), 0) << "the launcher quits once the game has started";
        ASSERT_TRUE(x::eventually([&] {
            const auto runs = world().played();
            return runs.size() > before && !runs.back().device_token.empty();
        })) << "the game did not record its start";
        const Played game = world().played().back();
        EXPECT_EQ(game.version, version + " (journey)");
        EXPECT_EQ(fs::path(game.folder), world().game_dir());
        EXPECT_EQ(game.arguments, "0");
        EXPECT_EQ(game.device_token, "set");
        // Its window, as a person sees it, then it is closed.
        EXPECT_TRUE(x::eventually([] { return !x::find_window("^Vorn \\(demo game\\)$").empty(); }))
            << "the game's window did not show";
        world().save_screen(shot);
        ::kill(game.pid, SIGTERM);
    }

    static inline bool failed_ = false;
};

// 1. First start: splash, account form, a new account, its recovery code, then the home
// screen checks and offers INSTALL.
TEST_F(Journey, FirstStartCreatesAnAccountAndOffersTheInstall) {
    // The launcher's own release and the first check are held until their screen has been seen.
    world().start_server(
        {R"({"path": "/api/releases/launcher/*", "gate": "splash", "times": 1})",
         R"({"path": "/api/releases/editions/*", "gate": "first-check", "times": 1})"});
    world().publish_game("1.0.0", 1);
    Launch run(world(), world().launcher_copy());
    ASSERT_TRUE(run.find()) << "the launcher's window did not show";
    ASSERT_TRUE(run.first_frame("1-first-frame")) << "the launcher drew no frame";
    ASSERT_TRUE(run.activate()) << "the launcher did not take the focus";
    ASSERT_TRUE(run.await("1-splash", [](const QImage& w) { return seen(w, Seen::Splash); }))
        << "the splash did not show";
    world().server().open_gate("splash");
    const auto form = run.await("1-form", [](const QImage& w) { return seen(w, Seen::Door); });
    ASSERT_TRUE(form) << "the account form did not show";
    const Rows sign_in = card_submit(*form);

    // "Create account" is the links row's first link, under the submit button.
    run.click(card.left() + 60, sign_in.bottom + 14 + 10);
    const auto create = run.await("1-create-account", [&](const QImage& w) {
        return seen(w, Seen::Door) && card_submit(w).top != sign_in.top;
    });
    ASSERT_TRUE(create) << "the form did not turn to CREATE ACCOUNT";
    // The username field has the focus; tab leads to the password, enter submits.
    run.type("journey");
    run.key("Tab");
    run.type("a journey through the window");
    run.key("Return");

    const auto code =
        run.await("1-recovery-code", [](const QImage& w) { return seen(w, Seen::RecoveryCode); });
    ASSERT_TRUE(code) << "the recovery code did not show";
    EXPECT_TRUE(fs::exists(world().data_dir() / "account.json"));
    const Rows buttons = card_continue(*code);
    run.click(100, buttons.middle());  // COPY
    std::string copied;
    EXPECT_TRUE(x::eventually([&] {
        copied = x::trim(x::run({"xclip", "-o", "-selection", "clipboard"}).out);
        return !copied.empty();
    })) << "COPY put nothing on the clipboard";
    run.click(300, buttons.middle());  // CONTINUE

    ASSERT_TRUE(run.await("1-checking", working)) << "the home screen did not show Checking";
    world().server().open_gate("first-check");
    ASSERT_TRUE(run.await("1-install", offered)) << "INSTALL was not offered";
    EXPECT_FALSE(fs::exists(world().game_dir()));
    run.key("ctrl+q");
    EXPECT_EQ(run.exit_status(), 0);
}

// 2. INSTALL shows the progress block advancing, then READY; PLAY starts the game and ends the
// launcher.
TEST_F(Journey, InstallShowsProgressThenPlayStartsTheGame) {
    // Six chunks pass (three files are tiny, so three at least are whole MiBs of the twelve),
    // four more once the first gate opens, the rest once the second does: the bar is seen
    // standing at one length, then at a longer one.
    world().server().add_fault(R"([
        {"path": "/api/releases/game/beta/chunks/*", "times": 6},
        {"path": "/api/releases/game/beta/chunks/*", "gate": "progress-1", "times": 4},
        {"path": "/api/releases/game/beta/chunks/*", "gate": "progress-2"}])");
    Launch run(world(), world().launcher_copy());
    ASSERT_TRUE(run.find());
    ASSERT_TRUE(run.activate());
    ASSERT_TRUE(run.await("2-install", offered));
    run.click(main_button.left() + 20, main_button.center().y());

    int first = 0;
    ASSERT_TRUE(run.await("2-progress-1", [&](const QImage& w) {
        return working(w) && (first = progress_fill(w)) >= 10;
    })) << "no progress shown";
    world().server().open_gate("progress-1");
    ASSERT_TRUE(
        run.await("2-progress-2",
                  [&](const QImage& w) { return working(w) && progress_fill(w) > first + 10; }))
        << "the progress bar did not advance from " << first << " px";
    world().server().open_gate("progress-2");
    ASSERT_TRUE(run.await("2-ready", ready)) << "READY did not show";
    world().server().clear_faults();
    expect_installed("1.0.0");
    EXPECT_TRUE(fs::exists(world().data_dir() / "game/beta.json"));
    ASSERT_NO_FATAL_FAILURE(play(run, "1.0.0", "2-game"));
}

// 3. Started again, the session resumes straight to the home screen, READY.
TEST_F(Journey, StartAgainResumesTheSession) {
    Launch run(world(), world().launcher_copy());
    ASSERT_TRUE(run.find());
    ASSERT_TRUE(run.activate());
    bool form = false;
    ASSERT_TRUE(run.await("3-ready", ready, patience,
                          [&](const QImage& w) { form = form || seen(w, Seen::Door); }));
    EXPECT_FALSE(form) << "the account form showed on the way";
    run.key("ctrl+q");
    EXPECT_EQ(run.exit_status(), 0);
}

// 4. A new release: window re-activation finds it; UPDATE rewrites only the changed files.
// 5. A damaged file: REPAIR restores it.
TEST_F(Journey, ActivationFindsAnUpdateAndRepairRestoresADamagedFile) {
    const auto started = start_ready("4-ready");
    ASSERT_TRUE(started);
    Launch& run = *started;

    const auto before = inodes(world().game_dir());
    world().publish_game("1.1.0", 2);
    ASSERT_TRUE(run.reactivate())
        << "the launcher did not show that it lost the focus and got it back";
    ASSERT_TRUE(run.await("4-update", offered)) << "UPDATE was not offered";
    run.click(main_button.left() + 20, main_button.center().y());
    ASSERT_TRUE(run.await("4-updated", ready));
    expect_installed("1.1.0");
    const auto after = inodes(world().game_dir());
    for (const auto& [path, inode] : before) {
        const bool changed = path == "data/version.txt" || path == "data/music.pak";
        EXPECT_EQ(after.at(path) != inode, changed) << path;
    }

    // 5: bytes of the world overwritten in place.
    const fs::path world_pak = world().game_dir() / "data/world.pak";
    {
        std::fstream f(world_pak, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1024 * 1024);
        f << std::string(4096, '\0');
    }
    run.click(menu_button.center().x(), menu_button.center().y());
    // The menu opens upward from the button row: REPAIR, CHECK FOR UPDATES, OPEN GAME FOLDER.
    const int repair_y = main_button.top() - 8 - 4 - 3 * 40 + 20;
    ASSERT_TRUE(run.await("5-menu", [&](const QImage& w) { return menu_at(w, 900, repair_y); }))
        << "the game menu did not open";
    // The damaged chunk is held until the repair has been seen.
    world().server().add_fault(
        R"({"path": "/api/releases/game/beta/chunks/*", "gate": "repair", "times": 1})");
    run.click(900, repair_y);
    ASSERT_TRUE(run.await("5-repairing", working)) << "REPAIR showed no work";
    world().server().open_gate("repair");
    ASSERT_TRUE(run.await("5-repaired", ready));
    expect_installed("1.1.0");
    run.key("ctrl+q");
    EXPECT_EQ(run.exit_status(), 0);
}

// 6. The server gone: the check on activation cannot reach it, READY stays and PLAY works;
// started again, the form says the server cannot be reached.
TEST_F(Journey, WithoutTheServerTheGameStillStarts) {
    const auto started = start_ready("6-ready");
    ASSERT_TRUE(started);
    Launch& run = *started;
    // The check asks for the editions first; that request is held until the check has been
    // seen, and then gets no answer: the server stops (which opens every gate) and drops it.
    world().server().add_fault(
        R"({"path": "/api/releases/editions/*", "gate": "offline-check", "close": true})");
    ASSERT_TRUE(run.reactivate())
        << "the launcher did not show that it lost the focus and got it back";
    ASSERT_TRUE(run.await("6-checking", working)) << "activation started no check";
    world().stop_server();
    ASSERT_TRUE(run.await("6-ready-offline", [](const QImage& w) {
        return main_button_primary(w) && status_has_right_label(w) &&
               red_pixels(w, status_area) == 0;
    }));
    ASSERT_NO_FATAL_FAILURE(play(run, "1.1.0", "6-game"));

    Launch again(world(), world().launcher_copy());
    ASSERT_TRUE(again.find());
    ASSERT_TRUE(again.activate());
    EXPECT_TRUE(again.await("6-cant-reach", [](const QImage& w) {
        return seen(w, Seen::Door) && red_pixels(w, card) > 30;
    })) << "the form did not show the error";
    EXPECT_TRUE(fs::exists(world().data_dir() / "account.json"));
    again.key("ctrl+q");
    EXPECT_EQ(again.exit_status(), 0);
}

// 8. SIGN OUT from the account menu: back to the form, the account file gone.
TEST_F(Journey, SignOutReturnsToTheFormAndForgetsTheAccount) {
    world().start_server();
    const auto started = start_ready("8-ready");
    ASSERT_TRUE(started);
    Launch& run = *started;
    run.click(account_button.center().x(), account_button.center().y());
    // The pop-up opens upward beside the button: its last row is SIGN OUT.
    const int sign_out_y = account_button.bottom() - 4 - 20;
    ASSERT_TRUE(run.await("8-account-menu", [&](const QImage& w) {
        return menu_at(w, 250, sign_out_y);
    })) << "the account menu did not open";
    run.click(250, sign_out_y);
    EXPECT_TRUE(run.await("8-signed-out", [](const QImage& w) { return seen(w, Seen::Door); }));
    EXPECT_TRUE(x::eventually([] { return !fs::exists(world().data_dir() / "account.json"); }))
        << "the account file is still there";
    run.key("ctrl+q");
    EXPECT_EQ(run.exit_status(), 0);
}

}  // namespace
}  // namespace vorn::journey
