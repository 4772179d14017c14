// The real vorn-launcher-dev under Xvfb and openbox, in a network namespace of its own with the
// dev server beside it: it resumes a seeded session, offers the game, installs it with the
// progress bar growing between screenshots, and shows the home screen in its other states as
// the server's answers change. Every state is saved as a screenshot in the build folder.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "driver.h"
#include "serve_and_launch.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
namespace ts = vorn::test_support;
namespace fs = std::filesystem;

constexpr std::uint64_t MiB = 1 << 20;

// Places on the home screen, in the window's coordinates: the panel is 340 px wide, 32 px from
// the right and bottom edges; its button row is 60 px high.
constexpr int panel_left = 588, panel_right = 928, row_top = 508, row_y = 538;
constexpr int main_button_x = 600;  // left of the label
constexpr int menu_key_x = 898;
constexpr int account_x = 38, account_y = 562;

// The launcher's data folder says the device of this token is signed in as "ada".
constexpr const char* device_token =
    "6f1c2a9e4b7d3058a1e9c6b2d4f7038a5c1e9b7d2f4a6c8e0b3d5f7a9c1e2b4d";

int brightness(QRgb p) {
    return qRed(p) + qGreen(p) + qBlue(p);
}
// The action buttons are white, or a warm off-white under the pointer.
bool white_main_button(const QImage& i) {
    return brightness(i.pixel(main_button_x, row_y)) > 690;
}
bool dim_main_button(const QImage& i) {
    return brightness(i.pixel(main_button_x, row_y)) < 200;
}
// The palette's error red, rgb(239, 93, 79), in the stems of the letters.
bool is_red(QRgb p) {
    return std::abs(qRed(p) - 239) <= 8 && std::abs(qGreen(p) - 93) <= 10 &&
           std::abs(qBlue(p) - 79) <= 10;
}
bool is_white(QRgb p) {
    return qRed(p) >= 235 && qGreen(p) >= 235 && qBlue(p) >= 235;
}
template <class Is>
int pixels(const QImage& i, const QRect& area, Is is) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += is(i.pixel(x, y));
    return n;
}

// The filled part of the progress bar: the longest run of light pixels from the panel's left
// edge on any row above the button row (the bar's fill is white, the track nearly dark).
int bar_fill(const QImage& i) {
    int longest = 0;
    for (int y = row_top - 90; y < row_top - 12; ++y) {
        int x = panel_left + 3;
        while (x < panel_right && brightness(i.pixel(x, y)) > 450) ++x;
        longest = std::max(longest, x - panel_left - 3);
    }
    return longest;
}

// The game menu's rows, right-aligned with the button row and 8 px above it, with their white
// labels; the backdrop there is dark.
bool game_menu_shown(const QImage& i, int rows) {
    const int bottom = row_top - 8;
    return pixels(i, QRect(panel_right - 220, bottom - 8 - 40 * rows, 220, 40 * rows + 8),
                  is_white) > 150 * rows;
}

// A game of `size` bytes that differ from chunk to chunk and from version to version.
std::string game_bytes(std::size_t size, char salt) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u ^ std::uint32_t(salt);
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

void publish(const fs::path& data, const std::string& version, std::uint64_t sequence) {
    ts::seed_release(data, {"game/beta",
                            version,
                            sequence,
                            "vorn",
                            {{"vorn", "#!/bin/sh\necho " + version + "\n", true},
                             {"data/world.pak", game_bytes(24 * MiB, char(sequence))}},
                            "linux-x86_64",
                            1 << 20});
}

class HomeProgram : public testing::Test {
protected:
    static void SetUpTestSuite() {
        x_ = new XSession;
        why_ = x_->start(1024, 768);
    }
    static void TearDownTestSuite() {
        delete x_;
        x_ = nullptr;
    }
    void SetUp() override {
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(why_.empty()) << why_;
        fs::create_directories(VORN_SCREENSHOT_DIR);
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << ts::pair_output(home_.path().string());
            shot("failed");
        }
        stop(pid_);
        eventually([] { return find_window("^Vorn$").empty(); });
    }

    // Seeds the account with a signed-in device and starts server and launcher, which resumes
    // that session.
    void launch(const std::vector<std::string>& server_arguments) {
        ts::seed_account(data_.path(), {.username = "ada",
                                        .password = "a password long enough",
                                        .device_token = device_token});
        fs::create_directories(home_.path() / "vorn");
        std::ofstream(home_.path() / "vorn" / "account.json")
            << R"({"username":"ada","device":")" << device_token << R"("})";
        pid_ = spawn(ts::serve_and_launch(VORN_RUN_ISOLATED, data_.path().string(),
                                          home_.path().string(), VORN_LAUNCHER_DEV,
                                          home_.path().string(), server_arguments));
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^Vorn$")).empty(); }))
            << "the launcher's window did not show";
        run({"xdotool", "windowactivate", "--sync", id_});
        // A loaded machine may let the launcher take the focus in late, and then check for
        // updates again; it has once its background moves.
        ASSERT_TRUE(vorn::journey::await_background_moving([&] { return shot("activity"); }))
            << "the launcher did not take the focus";
    }

    // Asks the dev server inside the pair's network namespace.
    std::string server(const std::string& method, const std::string& path,
                       const std::string& body = {}) {
        std::vector<std::string> argv{"nsenter",
                                      "--net=/proc/" + std::to_string(pid_) + "/ns/net",
                                      "curl",
                                      "-s",
                                      "--cacert",
                                      ts::dev_ca_file().string(),
                                      "-X",
                                      method,
                                      "https://127.0.0.1:8443" + path};
        if (method == "POST")  // with a length, even when empty: the server reads no more
            argv.insert(argv.end(), {"-H", "Content-Type: application/json", "-d", body});
        return run(argv).out;
    }
    // Requests held at the server's gate `name` now.
    unsigned waiting_at(const std::string& name) {
        const auto gates = nlohmann::json::parse(server("GET", "/_dev/gates"), nullptr, false);
        if (!gates.is_object()) return 0;
        return gates.value("gates", nlohmann::json::object())
            .value(name, nlohmann::json::object())
            .value("waiting", 0u);
    }
    void open_gate(const std::string& name) { server("POST", "/_dev/gates/" + name); }
    // A rule that answers the next editions request as usual and is gone once used.
    void mark_next_check() {
        server("POST", "/_dev/faults",
               R"({"path": "/api/releases/editions/*", "times": 1, "delayMs": 1})");
    }
    // The update check marked last has asked for the editions.
    bool check_asked() {
        return eventually([&] {
            const std::string rules = server("GET", "/_dev/faults");
            return rules.starts_with(R"({"faults":[)") &&
                   rules.find("/api/releases/editions/") == std::string::npos;
        });
    }

    QImage shot(const std::string& name) {
        const std::string file = std::string(VORN_SCREENSHOT_DIR) + "/home-x11-" + name + ".png";
        if (run({VORN_X11_SCREENSHOT, file, id_}).status != 0) return {};
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    // Screenshots until `ok` holds for one (kept under `name`); false when it never does.
    template <class F>
    bool shows(const std::string& name, F ok, std::chrono::milliseconds timeout = patience) {
        return eventually(
            [&] {
                const QImage i = shot(name);
                return !i.isNull() && i.width() == 960 && ok(i);
            },
            timeout);
    }

    void click(int x, int y) {
        run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
        run({"xdotool", "click", "1"});
    }
    // Opens the game menu of `rows` entries and picks CHECK FOR UPDATES, the one before the
    // last when the game is installed.
    void check_for_updates(int rows) {
        mark_next_check();
        click(menu_key_x, row_y);
        ASSERT_TRUE(shows("menu", [&](const QImage& i) { return game_menu_shown(i, rows); }))
            << "the game menu did not open";
        const int bottom = row_top - 8 - 4, pick = rows == 3 ? 2 : 1;
        click(800, bottom - 40 * pick + 20);
        ASSERT_TRUE(check_asked()) << "CHECK FOR UPDATES started no check";
    }
    bool installed() const { return fs::exists(home_.path() / "vorn" / "game" / "beta.json"); }

    static inline XSession* x_ = nullptr;
    static inline std::string why_;
    ts::TempDir data_, home_;
    pid_t pid_ = -1;
    std::string id_;
};

TEST_F(HomeProgram, InstallsWithMovingProgressAndShowsEveryState) {
    ts::seed_editions(data_.path(), {{"beta", "Vorn Beta", true}});
    publish(data_.path(), "1.0", 1);
    // Checking: the first editions request is held until Checking has been seen.
    ASSERT_NO_FATAL_FAILURE(launch(
        {"--fault", R"({"path": "/api/releases/editions/*", "gate": "check", "times": 1})"}));
    ASSERT_TRUE(eventually([&] { return waiting_at("check") == 1; }))
        << "the update check never asked for the editions";
    EXPECT_TRUE(shows("checking", dim_main_button));
    open_gate("check");

    // Offered: INSTALL, nothing installed, the menu key dimmed but present.
    ASSERT_TRUE(shows("install", white_main_button)) << "INSTALL was not offered";
    EXPECT_FALSE(installed());

    // Installing, the chunks let through in three parts (six, six, the rest of the 25), so that
    // the bar is seen standing at one length and then at a longer one while the busy button
    // stays greyed.
    server("POST", "/_dev/faults", R"([
        {"path": "/api/releases/game/beta/chunks/*", "times": 6},
        {"path": "/api/releases/game/beta/chunks/*", "gate": "busy-1", "times": 6},
        {"path": "/api/releases/game/beta/chunks/*", "gate": "busy-2"}])");
    click(main_button_x, row_y);
    int first = 0;
    ASSERT_TRUE(shows("busy-1", [&](const QImage& i) {
        return dim_main_button(i) && (first = bar_fill(i)) > 10;
    })) << "no progress shown";
    open_gate("busy-1");
    ASSERT_TRUE(shows(
        "busy-2", [&](const QImage& i) { return dim_main_button(i) && bar_fill(i) > first + 10; }))
        << "the progress bar did not grow from " << first << " px";

    // Installed: PLAY; the game menu and the account menu open above their buttons.
    server("DELETE", "/_dev/faults");
    ASSERT_TRUE(eventually([&] { return installed(); })) << "the install did not finish";
    ASSERT_TRUE(shows("ready", white_main_button)) << "no PLAY after the install";
    click(menu_key_x, row_y);
    EXPECT_TRUE(shows("ready-menu", [](const QImage& i) { return game_menu_shown(i, 3); }));
    click(500, 300);
    EXPECT_TRUE(shows("ready", [](const QImage& i) { return !game_menu_shown(i, 3); }))
        << "a press outside left the game menu open";
    click(account_x, account_y);
    // SIGN OUT in red, right of the rail, level with the account button's foot.
    EXPECT_TRUE(shows("account-menu", [](const QImage& i) {
        return pixels(i, QRect(68, 540, 220, 44), is_red) > 20;
    })) << "no account menu beside its button";
    click(500, 300);

    // The server refuses the release: its message in red over PLAY, since a game is installed.
    server("POST", "/_dev/faults",
           R"({"path": "/api/releases/game/beta/linux-x86_64", "status": 503,
               "body": "{\"error\": \"The release shelf is being restocked.\"}"})");
    ASSERT_NO_FATAL_FAILURE(check_for_updates(3));
    EXPECT_TRUE(shows("failed-installed", [](const QImage& i) {
        return white_main_button(i) && pixels(i, QRect(panel_left, 440, 340, 60), is_red) > 20;
    })) << "no error over PLAY";
    server("DELETE", "/_dev/faults");

    // Not out yet: the edition is listed but not available; PLAY is greyed, its label alone
    // in the middle (the busy button has a spinner left of its label).
    ts::seed_editions(data_.path(), {{"beta", "Vorn Beta", false}});
    ASSERT_NO_FATAL_FAILURE(check_for_updates(3));
    EXPECT_TRUE(shows("not-out-yet", [](const QImage& i) {
        return dim_main_button(i) && pixels(i, QRect(panel_left, row_top + 10, 100, 40),
                                            [](QRgb p) { return brightness(p) > 250; }) == 0;
    })) << "no greyed PLAY";

    // A newer release: UPDATE.
    ts::seed_editions(data_.path(), {{"beta", "Vorn Beta", true}});
    publish(data_.path(), "1.1", 2);
    ASSERT_NO_FATAL_FAILURE(check_for_updates(3));
    EXPECT_TRUE(shows("update", white_main_button)) << "no UPDATE for 1.1";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
