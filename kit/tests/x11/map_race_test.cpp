// A window shown while the window manager is still starting, as a program started with the
// desktop session meets it: openbox and the kit's probe start together on a fresh Xvfb, round
// after round, and the probe's window must show every time. A starting openbox can drop the
// request to map the window; the kit then asks again.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;

// Xvfb on a display it picks itself; empty when it cannot start.
struct Xvfb {
    pid_t pid = -1;
    std::string display;

    Xvfb() {
        int line[2];
        if (pipe2(line, O_CLOEXEC) != 0) return;
        // -noreset: a client that comes and goes first (xdotool) would otherwise reset the server
        // under the probe's connection.
        pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                    line[1]);
        close(line[1]);
        // Until the display's number is written, or Xvfb has ended without writing it.
        char c;
        while (read(line[0], &c, 1) == 1 && c != '\n') display += c;
        close(line[0]);
    }
    ~Xvfb() { stop(pid); }
};

// What a failure needs explained: is the probe alive, does its window exist, mapped or not, and
// did a window manager take it.
std::string where_is_the_window(pid_t probe) {
    if (waitpid(probe, nullptr, WNOHANG) == probe) return "the probe has ended";
    const std::string id = trim(run({"xdotool", "search", "--name", "^kit-probe$"}).out);
    if (id.empty()) return "the probe runs, without its window";
    return trim(run({"sh", "-c", "xwininfo -id \"$0\" | grep 'Map State'; xprop -id \"$0\" WM_STATE", id}).out);
}

TEST(X11MapRace, AWindowShownWhileTheWindowManagerStartsIsShown) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(installed("openbox")) << "openbox is not installed";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Xvfb x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + x.display).c_str(), 1);
        const pid_t wm = spawn({"openbox", "--sm-disable"});
        const pid_t probe = spawn({KIT_X11_PROBE});
        const bool shown = eventually([] { return !find_window("^kit-probe$").empty(); });
        const std::string state = shown ? "" : where_is_the_window(probe);
        stop(probe);
        stop(wm);
        ASSERT_TRUE(shown) << "the window did not show: " << state;
    }
}

}  // namespace
