// The X session for tests, and the process helpers the tests drive it with.
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace kit::x11_testing {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& argv, int out_fd, int in_fd, int err_fd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, in_fd, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (auto end = Clock::now() + 2s; Clock::now() < end;) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Ran run(const std::vector<std::string>& argv, const std::string& input, bool capture,
        std::chrono::milliseconds timeout) {
    int out[2] = {-1, -1}, in[2];
    if ((capture && pipe2(out, O_CLOEXEC) != 0) || pipe2(in, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(argv, out[1], in[0]);
    if (capture) close(out[1]);
    close(in[0]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    }
    close(in[1]);
    Ran r;
    const auto end = Clock::now() + timeout;
    char buf[4096];
    while (capture) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, size_t(n));
    }
    if (capture) close(out[0]);
    if (pid <= 0) return r;
    int status = 0;
    while (Clock::now() < end && waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(5ms);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        stop(pid);
        return r;
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::optional<Geometry> window_geometry(const std::string& id) {
    const Ran r = run({"xdotool", "getwindowgeometry", "--shell", id});
    std::istringstream lines(r.out);
    Geometry g;
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto value = [&](const char* key, int& into) {
            if (line.rfind(key, 0) == 0)
                into = std::atoi(line.c_str() + std::string_view(key).size()), ++found;
        };
        value("X=", g.x);
        value("Y=", g.y);
        value("WIDTH=", g.width);
        value("HEIGHT=", g.height);
    }
    if (found != 4) return std::nullopt;
    return g;
}

bool drag_moves_window(const std::string& id, int x, int y) {
    const std::optional<Geometry> before = window_geometry(id);
    if (!before) return false;
    const auto moved = [&] {
        const std::optional<Geometry> now = window_geometry(id);
        return now && (now->x != before->x || now->y != before->y);
    };
    run({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y), "mousedown",
         "1"});
    // Back and forth, so the pointer stays on the screen however long the program takes; the
    // button is released where the window was last seen displaced.
    bool followed = false;
    int sign = 1;
    for (auto end = Clock::now() + patience; !followed && Clock::now() < end; sign = -sign) {
        run({"xdotool", "mousemove_relative", "--", std::to_string(sign * 40),
             std::to_string(sign * 30)});
        followed = eventually(moved, 100ms);
    }
    run({"xdotool", "mouseup", "1"});
    return followed;
}

std::string find_window(const std::string& pattern) {
    const std::string id = trim(run({"xdotool", "search", "--onlyvisible", "--name", pattern}).out);
    return id.find('\n') == std::string::npos ? id : std::string();
}

std::string clipboard() {
    return run({"xclip", "-o", "-selection", "clipboard"}).out;
}

bool put_clipboard(const std::string& text) {
    run({"xclip", "-i", "-selection", "clipboard"}, text, false);
    return eventually([&] { return clipboard() == text; });
}

Lines::~Lines() {
    close(fd_);
}

bool Lines::saw(const std::string& line) {
    pollfd p{fd_, POLLIN, 0};
    char buf[256];
    while (poll(&p, 1, 0) > 0) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        text_.append(buf, size_t(n));
    }
    const std::size_t at = text_.find(line + "\n", from_);
    if (at == std::string::npos) return false;
    from_ = at + line.size() + 1;
    return true;
}

bool installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

namespace {

// Whether the child still runs; once it has ended it is reaped and forgotten, and `how` says
// how it ended.
bool running(pid_t& pid, std::string* how = nullptr) {
    if (pid <= 0) return false;
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) return true;
    if (how && ended == pid)
        *how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                 : "by signal " + std::to_string(WTERMSIG(status));
    pid = -1;
    return false;
}

// An unnamed file for a child's standard error, so a child that fails can say why.
int error_file() {
    char name[] = "/tmp/x-session-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0) unlink(name);
    return fd;
}

// The end of what was written to such a file.
std::string said(int fd) {
    char buf[2048];
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : 0;
    const off_t from = std::max<off_t>(0, size - off_t(sizeof buf));
    const ssize_t n = fd >= 0 ? pread(fd, buf, sizeof buf, from) : 0;
    return n > 0 ? ": " + trim(std::string(buf, size_t(n))) : std::string();
}

}  // namespace

XSession::~XSession() {
    stop(wm_);
    stop(xvfb_);
    for (int fd : {wm_errors_, xvfb_errors_})
        if (fd >= 0) close(fd);
}

std::string XSession::start(int width, int height) {
    if (!xvfb_installed()) return "Xvfb is not installed";
    // Another X server starting or ending at the same moment may take a display back from one
    // that has just named it, and then the window manager finds no display: such a session is
    // dropped and a new one started. A loaded machine has taken 17 s to start Xvfb; only a
    // program's end or a silence past all patience is a fault.
    const auto end = Clock::now() + patience;
    std::string why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool again = false;
        why = attempt_start(width, height, end, again);
        if (why.empty() || !again) break;
        stop(wm_);
        stop(xvfb_);
        wm_ = xvfb_ = -1;
    }
    if (!why.empty()) return why;
    setenv("DISPLAY", display_.c_str(), 1);
    return {};
}

std::string XSession::attempt_start(int width, int height,
                                    std::chrono::steady_clock::time_point end, bool& again) {
    // Xvfb picks a free display itself and writes its number to the pipe it inherits. Without
    // -noreset the server resets when its last client leaves, so a client that only looks in
    // before the window manager connects (a readiness probe) can make the window manager fail
    // to open the display.
    int fd[2];
    if (pipe(fd) != 0) return "no pipe";
    for (int errors : {xvfb_errors_, wm_errors_})
        if (errors >= 0) close(errors);
    xvfb_errors_ = error_file();
    xvfb_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0",
         std::to_string(width) + "x" + std::to_string(height) + "x24", "-br", "-nolisten", "tcp", "-noreset"},
        -1, -1, xvfb_errors_);
    close(fd[1]);
    std::string number, how;
    pollfd p{fd[0], POLLIN, 0};
    char buf[32];
    while (number.find('\n') == std::string::npos && Clock::now() < end && running(xvfb_, &how)) {
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fd[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fd[0]);
    again = !running(xvfb_, &how);
    if (number.find('\n') == std::string::npos)
        return (again ? "Xvfb ended " + how + " before it named its display"
                      : "Xvfb named no display in " + std::to_string(patience.count()) + " ms") +
               said(xvfb_errors_);
    display_ = ":" + trim(number);
    const std::string env_display = "DISPLAY=" + display_;
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");

    // The display serves once a client can ask it for its root window.
    bool serves = false;
    while (!serves && Clock::now() < end && running(xvfb_, &how)) {
        serves = run({"env", env_display, "xprop", "-root", "-len", "0"}, {}, false).status == 0;
        if (!serves) std::this_thread::sleep_for(50ms);
    }
    again = !serves && !running(xvfb_, &how);
    if (!serves)
        return (again
                    ? "Xvfb ended " + how + " after it named " + display_
                    : display_ + " served nothing in " + std::to_string(patience.count()) + " ms") +
               said(xvfb_errors_);

    wm_errors_ = error_file();
    wm_ = spawn({"env", env_display, "openbox", "--sm-disable"}, -1, -1, wm_errors_);
    bool ready = false;
    while (!ready && Clock::now() < end && running(wm_, &how)) {
        ready = run({"env", env_display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                    .out.find("window id") != std::string::npos;
        if (!ready) std::this_thread::sleep_for(50ms);
    }
    again = !ready && !running(wm_, &how);
    if (!ready)
        return (again ? "openbox ended " + how + " before it was ready" + said(wm_errors_)
                      : "openbox was not ready in " + std::to_string(patience.count()) + " ms") +
               "; Xvfb on " + display_ + (running(xvfb_) ? " runs" : " has ended") +
               said(xvfb_errors_);
    return {};
}

}  // namespace kit::x11_testing
