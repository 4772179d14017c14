// The X session for tests, and the process helpers the tests drive it with.
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    run({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y),
         "mousedown", "1"});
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

bool installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

namespace {

// Whether the child still runs; once it has ended it is reaped and forgotten.
bool running(pid_t& pid) {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = -1;
    return pid > 0;
}

}  // namespace

XSession::~XSession() {
    stop(wm_);
    stop(xvfb_);
}

std::string XSession::start(int width, int height) {
    if (!xvfb_installed()) return "Xvfb is not installed";
    // Xvfb picks a free display itself and writes its number to the pipe it inherits. A loaded
    // machine has taken 17 s to start it; only its end or a silence past all patience is a fault.
    int fd[2];
    if (pipe(fd) != 0) return "no pipe";
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-br", "-nolisten",
                   "tcp"});
    close(fd[1]);
    std::string number;
    pollfd p{fd[0], POLLIN, 0};
    char buf[32];
    for (auto end = Clock::now() + patience;
         number.find('\n') == std::string::npos && Clock::now() < end && running(xvfb_);) {
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fd[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fd[0]);
    if (number.find('\n') == std::string::npos)
        return running(xvfb_) ? "Xvfb named no display in " + std::to_string(patience.count()) + " ms"
                              : "Xvfb ended before it named its display";
    display_ = ":" + trim(number);
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    wm_ = spawn({"openbox", "--sm-disable"});
    bool ready = false;
    for (auto end = Clock::now() + patience; !ready && Clock::now() < end && running(wm_);
         std::this_thread::sleep_for(50ms))
        ready = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
                std::string::npos;
    if (!ready)
        return running(wm_) ? "openbox was not ready in " + std::to_string(patience.count()) + " ms"
                            : "openbox ended before it was ready";
    return {};
}

}  // namespace kit::x11_testing
