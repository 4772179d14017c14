// The real event path under an X server: Xvfb and openbox are started here, the probe program
// is typed into with xdotool, its clipboard read and written with xclip, its window moved by a
// drag on its strip and its class read with xprop. Skipped only where Xvfb is not installed. A
// display that no server answers is tried without one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;

class RealX : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        const std::string why = x_.start();
        ASSERT_TRUE(why.empty()) << why;
    }
    void TearDown() override { stop(probe_); }

    XSession x_;
    pid_t probe_ = -1;
};

TEST_F(RealX, TypingClipboardAndWindowMove) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    probe_ = spawn({KIT_X11_PROBE}, out[1]);
    close(out[1]);
    ASSERT_GT(probe_, 0);
    std::string id;
    ASSERT_TRUE(eventually([&] { return !(id = find_window("^kit-probe$")).empty(); }))
        << "the probe's window did not show";
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id}).status, 0);
    std::string said;
    ASSERT_TRUE(eventually([&] {
        pollfd p{out[0], POLLIN, 0};
        char buf[64];
        if (poll(&p, 1, 0) > 0) {
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n > 0) said.append(buf, size_t(n));
        }
        return said.find("ready") != std::string::npos;
    })) << "the probe did not take the focus";
    close(out[0]);

    // The desktop groups the window by its class: the application id, not the program's name.
    EXPECT_EQ(trim(run({"xprop", "-id", id, "WM_CLASS"}).out),
              R"(WM_CLASS(STRING) = "org.example.kit-probe", "org.example.kit-probe")");

    // Typed keys reach the text input; the bound keys select and copy.
    run({"xdotool", "type", "--delay", "15", "Hello kit"});
    run({"xdotool", "key", "--delay", "15", "ctrl+a", "ctrl+c"});
    std::string copied;
    EXPECT_TRUE(eventually([&] {
        return (copied = clipboard()) == "Hello kit";
    })) << copied;

    // Text put on the clipboard by another program is pasted over the selection.
    ASSERT_TRUE(put_clipboard("from xclip"));
    run({"xdotool", "key", "--delay", "15", "ctrl+a", "ctrl+v", "ctrl+a", "ctrl+c"});
    EXPECT_TRUE(eventually([&] {
        return (copied = clipboard()) == "from xclip";
    })) << copied;

    // A drag on the strip hands the move to the window manager.
    EXPECT_TRUE(drag_moves_window(id, 100, 15)) << "the window stayed where it was";
}

// A display that is named but answers nothing: opening the window fails as a value, with X's
// reason, instead of Qt aborting the process.
TEST(NoX, UnreachableDisplayIsAnErrorValue) {
    const Ran r = run({"env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=:9999",
                       "sh", "-c", "exec \"$0\" 2>&1", KIT_X11_PROBE},
                      {}, true);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("kit-probe: could not connect to display :9999"), std::string::npos)
        << r.out;
}

}  // namespace
