// A real X session for tests: Xvfb on a display it picks itself, openbox on it, and small
// helpers to run the X tools (xdotool, xprop, xclip) and wait for what they report.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kit::x11_testing {

using namespace std::chrono_literals;

// How long a test waits for anything a healthy run shows, however loaded the machine: only a
// fault runs it out.
inline constexpr std::chrono::milliseconds patience = 120s;

// Starts argv with stdout to `out_fd` (or the null device), stdin from `in_fd` (or the null
// device) and stderr to `err_fd` (or the test's own); other descriptors without close-on-exec
// stay open in the child. Returns the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, int out_fd = -1, int in_fd = -1, int err_fd = -1);
// SIGTERM, then SIGKILL after two seconds; reaps it.
void stop(pid_t pid);

// Runs argv to its end (at most `timeout`), feeding `input`; its status and standard output.
// Without capture its output is dropped, so a daemon it leaves behind holds nothing open.
struct Ran {
    int status = -1;
    std::string out;
};
Ran run(const std::vector<std::string>& argv, const std::string& input = {}, bool capture = true,
        std::chrono::milliseconds timeout = patience);

// Polls `ok` every 25 ms until it holds or `timeout` passes.
template <class F>
bool eventually(F&& ok, std::chrono::milliseconds timeout = patience);

std::string trim(std::string s);

// Lines a child writes to a pipe (the read end, which this owns), read as they come.
class Lines {
public:
    explicit Lines(int fd) : fd_(fd) {}
    ~Lines();
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    // Whether `line` came after the one last seen; each line is seen once.
    bool saw(const std::string& line);
    const std::string& text() const { return text_; }

private:
    int fd_;
    std::string text_;
    std::size_t from_ = 0;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
// The window's position and size as xdotool reports them.
std::optional<Geometry> window_geometry(const std::string& id);
// Drags the window by a press at (x, y) inside it, moving the pointer with the button held until
// the window follows (the program hands the move to the window manager when it sees the pointer
// move, however late that is); whether it followed.
bool drag_moves_window(const std::string& id, int x, int y);
// The one visible window whose title matches `pattern` (a regular expression), or empty.
std::string find_window(const std::string& pattern);

// The clipboard's text, read with xclip.
std::string clipboard();
// Puts `text` on the clipboard with xclip and waits until the clipboard gives it back: xclip's
// request for the selection is sent by a child that runs on after xclip returns, and a loaded
// machine can let that request arrive after what the test does next. False when it never does.
bool put_clipboard(const std::string& text);

// Whether `program` is on the PATH as an executable.
bool installed(const std::string& program);
// Whether Xvfb is installed: the only reason for an X test to skip. Where it is, a test that
// cannot have its X server fails.
inline bool xvfb_installed() {
    return installed("Xvfb");
}

// Xvfb (black root window) and openbox for the length of a test. DISPLAY is set for this process
// and its children, QT_QPA_PLATFORM and WAYLAND_DISPLAY unset.
class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty on success, else why it could not start. Waits for Xvfb's display and the window
    // manager's readiness until they come or their program ends (and then starts them again,
    // a few times).
    std::string start(int width = 1024, int height = 768);
    const std::string& display() const { return display_; }

private:
    // One try; `again` tells whether a program ended on the way, so that another may succeed.
    std::string attempt_start(int width, int height, std::chrono::steady_clock::time_point end,
                              bool& again);

    pid_t xvfb_ = -1, wm_ = -1;
    int xvfb_errors_ = -1, wm_errors_ = -1;  // their standard error
    std::string display_;
};

}  // namespace kit::x11_testing

#include <thread>

template <class F>
bool kit::x11_testing::eventually(F&& ok, std::chrono::milliseconds timeout) {
    for (auto end = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(25ms))
        if (ok()) return true;
    return ok();
}
