// A window shown while the window manager is still starting, as a program started with the
// desktop session meets it: openbox and the kit's probe start together on a fresh Xvfb, round
// after round, and the probe's window must show every time. A starting openbox can drop the
// request to map the window; the kit then asks again.
#include <fcntl.h>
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
        pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, line[1]);
        close(line[1]);
        // Until the display's number is written, or Xvfb has ended without writing it.
        char c;
        while (read(line[0], &c, 1) == 1 && c != '\n') display += c;
        close(line[0]);
    }
    ~Xvfb() { stop(pid); }
};

TEST(X11MapRace, AWindowShownWhileTheWindowManagerStartsIsShown) {
    if (run({"sh", "-c", "command -v Xvfb && command -v openbox"}).status != 0)
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Xvfb x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + x.display).c_str(), 1);
        const pid_t wm = spawn({"openbox", "--sm-disable"});
        const pid_t probe = spawn({KIT_X11_PROBE});
        const bool shown = eventually([] { return !find_window("^kit-probe$").empty(); }, 60s);
        stop(probe);
        stop(wm);
        ASSERT_TRUE(shown) << "the window stayed unmapped";
    }
}

}  // namespace
