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

#include "screen.h"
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
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(why_.empty()) << why_;
    }
    void TearDown() override {
        stop(pid_);
        // Let openbox forget the window before the next test looks for one.
        eventually([] { return find_window("^Vorn$").empty(); });
    }

    // Starts the program isolated and waits for its window.
    void launch(const char* program) {
        pid_ = spawn({VORN_RUN_ISOLATED, "--hold-port", "8443", "--", program});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^Vorn$")).empty(); }))
            << "the launcher's window did not show";
    }
    void activate() { ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id_}).status, 0); }
    void click(int x, int y) {
        run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
        run({"xdotool", "click", "1"});
    }
    // The program's exit status once it ends within `timeout`.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = patience) {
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

    // The splash, as the X server shows it, for a person to look at: its start-up job waits
    // on the silent port, so the splash stays.
    std::filesystem::create_directories(VORN_SCREENSHOT_DIR);
    const std::string shot = std::string(VORN_SCREENSHOT_DIR) + "/splash-x11.png";
    QImage image;
    EXPECT_TRUE(eventually([&] {
        if (run({VORN_X11_SCREENSHOT, shot, id_}).status != 0) return false;
        image = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
        return image.size() == QSize(960, 600) &&
               vorn::journey::classify(image) == vorn::journey::Seen::Splash;
    })) << "the splash did not show in "
        << shot;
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
                          {}, true);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("the launcher's window opens: "), std::string::npos) << r.out;
    }
}

}  // namespace
