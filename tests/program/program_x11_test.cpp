// The real executables under Xvfb and openbox, each in a network namespace of its own: the
// window as the desktop sees it, the title bar's strip and buttons, the quit key, and a start
// with no display. The dev flavour's port 8443 is held open and silent there, so its start-up
// job hangs and the splash stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class Program : public testing::Test {
protected:
    static void SetUpTestSuite() {
        x_ = new XSession;
        why_ = x_->start(kScreenWidth, kScreenHeight);
    }
    static void TearDownTestSuite() {
        delete x_;
        x_ = nullptr;
    }
    void SetUp() override {
        if (!x_->xvfb_started()) GTEST_SKIP() << why_ << "; the program's X tests did not run";
        ASSERT_TRUE(why_.empty()) << why_;
    }
    void TearDown() override {
        stop(pid_);
        // Let openbox forget the window before the next test looks for one.
        eventually([] { return find_window("^Vorn$").empty(); }, 2s);
    }

    // Starts the program isolated and waits for its window.
    void launch(const char* program) {
        pid_ = spawn({VORN_RUN_ISOLATED, "--hold-port", "8443", "--", program});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^Vorn$")).empty(); }, 15s))
            << "the launcher's window did not show";
    }
    void activate() { ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id_}).status, 0); }
    void click(int x, int y) {
        run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(100ms);  // the hover frame, as a person's pointer gives it
        run({"xdotool", "click", "1"});
    }
    // The program's exit status once it ends within `timeout`.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = 10s) {
        int status = 0;
        for (auto end = Clock::now() + timeout; Clock::now() < end;
             std::this_thread::sleep_for(10ms)) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return -WTERMSIG(status);
            }
        }
        return std::nullopt;
    }
    std::string property(const char* name) { return trim(run({"xprop", "-id", id_, name}).out); }

    static inline XSession* x_ = nullptr;
    static inline std::string why_;
    pid_t pid_ = -1;
    std::string id_;
};

TEST_F(Program, MapsCentredAt960x600WithoutAFrameUnderItsApplicationId) {
    launch(VORN_LAUNCHER_DEV);
    const std::optional<Geometry> g = window_geometry(id_);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 960);
    EXPECT_EQ(g->height, 600);
    EXPECT_EQ(g->x, (kScreenWidth - 960) / 2);
    EXPECT_EQ(g->y, (kScreenHeight - 600) / 2);
    EXPECT_EQ(property("_NET_FRAME_EXTENTS"), "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0");
    EXPECT_EQ(property("WM_CLASS"),
              R"(WM_CLASS(STRING) = "com.ruvex.vorn.launcher", "com.ruvex.vorn.launcher")");

    // The splash, as the X server shows it, for a person to look at.
    std::this_thread::sleep_for(1s);
    std::filesystem::create_directories(VORN_SCREENSHOT_DIR);
    const std::string shot = std::string(VORN_SCREENSHOT_DIR) + "/splash-x11.png";
    ASSERT_EQ(run({VORN_X11_SCREENSHOT, shot, id_}, {}, true, 30s).status, 0);
    const QImage image(QString::fromStdString(shot));
    EXPECT_EQ(image.size(), QSize(960, 600));
    EXPECT_EQ(exit_status(0ms), std::nullopt) << "the launcher still runs";
}

TEST_F(Program, ADragOnTheStripMovesTheWindow) {
    launch(VORN_LAUNCHER);
    activate();
    EXPECT_TRUE(drag_moves_window(id_, 400, 18)) << "the window stayed where it was";
}

TEST_F(Program, MinimiseIconifiesTheWindowAndTheProgramRunsOn) {
    launch(VORN_LAUNCHER);
    activate();
    click(868 + 23, 18);
    EXPECT_TRUE(eventually([&] {
        return property("WM_STATE").find("Iconic") != std::string::npos;
    })) << property("WM_STATE");
    EXPECT_EQ(exit_status(500ms), std::nullopt);
}

TEST_F(Program, CloseEndsTheProgramWithStatusZero) {
    launch(VORN_LAUNCHER);
    activate();
    click(914 + 23, 18);
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(Program, SecondaryQEndsTheProgram) {
    launch(VORN_LAUNCHER_DEV);
    activate();
    run({"xdotool", "key", "--window", id_, "ctrl+q"});
    EXPECT_EQ(exit_status(), 0);
}

// Both fail after fonts and keys, with the statement and the platform's reason.
TEST(ProgramWithoutDisplay, StopsWithTheWindowStatement) {
    for (const char* display : {"", ":9999"}) {
        SCOPED_TRACE(display);
        const std::string env_display =
            *display ? std::string("DISPLAY=") + display : std::string("-uDISPLAY");
        const Ran r = run({"env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", env_display,
                           VORN_RUN_ISOLATED, "--", "sh", "-c", "exec \"$0\" 2>&1", VORN_LAUNCHER},
                          {}, true, 20s);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("the launcher's window opens: "), std::string::npos) << r.out;
    }
}

}  // namespace
