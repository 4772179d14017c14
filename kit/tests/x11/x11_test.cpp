// The real event path under an X server: Xvfb and openbox are started here, the probe program
// is typed into with xdotool, its clipboard read and written with xclip, its window moved by a
// drag on its strip and its class read with xprop. Skipped only when Xvfb cannot start. A
// display that no server answers is tried without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts argv with stdout to `out_fd` (or the null device) and stdin from `in_fd` (or the null
// device); other descriptors without close-on-exec stay open in the child. Returns the pid,
// or -1.
pid_t spawn(const std::vector<std::string>& argv, int out_fd = -1, int in_fd = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in_fd >= 0) posix_spawn_file_actions_adddup2(&fa, in_fd, 0);
    else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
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

// Runs argv to its end (at most `timeout`), feeding `input`; its status and standard output.
// Without capture its output is dropped, so a daemon it leaves behind holds nothing open.
struct Ran {
    int status = -1;
    std::string out;
};
Ran run(const std::vector<std::string>& argv, const std::string& input = {}, bool capture = true,
        std::chrono::milliseconds timeout = 5s) {
    int out[2] = {-1, -1}, in[2];
    if ((capture && pipe2(out, O_CLOEXEC) != 0) || pipe2(in, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(argv, out[1], in[0]);
    if (capture) close(out[1]);
    close(in[0]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {}
    close(in[1]);
    Ran r;
    const auto end = Clock::now() + timeout;
    char buf[4096];
    while (capture) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, size_t(n));
    }
    if (capture) close(out[0]);
    if (pid <= 0) return r;
    int status = 0;
    while (Clock::now() < end && waitpid(pid, &status, WNOHANG) == 0) std::this_thread::sleep_for(5ms);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        stop(pid);
        return r;
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

template <class F>
bool eventually(F&& ok, std::chrono::milliseconds timeout = 4s) {
    for (auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(25ms))
        if (ok()) return true;
    return ok();
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

struct Position {
    int x = 0, y = 0;
};
std::optional<Position> window_position(const std::string& id) {
    const Ran r = run({"xdotool", "getwindowgeometry", "--shell", id});
    std::istringstream lines(r.out);
    Position p;
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) p.x = std::atoi(line.c_str() + 2), ++found;
        if (line.rfind("Y=", 0) == 0) p.y = std::atoi(line.c_str() + 2), ++found;
    }
    if (found != 2) return std::nullopt;
    return p;
}

class RealX : public testing::Test {
protected:
    void SetUp() override {
        // Xvfb picks a free display itself and writes its number to the pipe it inherits.
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        close(fd[1]);
        std::string number;
        pollfd p{fd[0], POLLIN, 0};
        char buf[32];
        for (auto end = Clock::now() + 5s; xvfb_ > 0 && Clock::now() < end;) {
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(fd[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
            if (number.find('\n') != std::string::npos) break;
        }
        close(fd[0]);
        number = trim(number);
        if (number.empty()) GTEST_SKIP() << "Xvfb could not start; the real X server test did not run";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        wm_ = spawn({"openbox", "--sm-disable"});
        ASSERT_TRUE(eventually([] {
            return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
        })) << "openbox did not start";
    }

    void TearDown() override {
        stop(probe_);
        stop(wm_);
        stop(xvfb_);
    }

    pid_t xvfb_ = -1, wm_ = -1, probe_ = -1;
};

TEST_F(RealX, TypingClipboardAndWindowMove) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    probe_ = spawn({KIT_X11_PROBE}, out[1]);
    close(out[1]);
    ASSERT_GT(probe_, 0);
    std::string id;
    ASSERT_TRUE(eventually([&] {
        id = trim(run({"xdotool", "search", "--onlyvisible", "--name", "^kit-probe$"}).out);
        return !id.empty() && id.find('\n') == std::string::npos;
    })) << "the probe's window did not show";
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
    }, 10s)) << "the probe did not take the focus";
    close(out[0]);

    // The desktop groups the window by its class: the application id, not the program's name.
    EXPECT_EQ(trim(run({"xprop", "-id", id, "WM_CLASS"}).out),
              R"(WM_CLASS(STRING) = "org.example.kit-probe", "org.example.kit-probe")");

    // Typed keys reach the text input; the bound keys select and copy.
    run({"xdotool", "type", "--delay", "15", "Hello kit"});
    run({"xdotool", "key", "--delay", "15", "ctrl+a", "ctrl+c"});
    std::string copied;
    EXPECT_TRUE(eventually([&] { return (copied = run({"xclip", "-o", "-selection", "clipboard"}).out) == "Hello kit"; }))
        << copied;

    // Text put on the clipboard by another program is pasted over the selection.
    run({"xclip", "-i", "-selection", "clipboard"}, "from xclip", false);
    run({"xdotool", "key", "--delay", "15", "ctrl+a", "ctrl+v", "ctrl+a", "ctrl+c"});
    EXPECT_TRUE(eventually([&] { return (copied = run({"xclip", "-o", "-selection", "clipboard"}).out) == "from xclip"; }))
        << copied;

    // A drag on the strip hands the move to the window manager.
    const std::optional<Position> before = window_position(id);
    ASSERT_TRUE(before);
    // A loaded machine may let the release overtake the move request: drag again then.
    const auto moved = [&] {
        const std::optional<Position> now = window_position(id);
        return now && (now->x != before->x || now->y != before->y);
    };
    for (int attempt = 0; attempt < 3 && !moved(); ++attempt) {
        run({"xdotool", "mousemove", "--window", id, "100", "15", "mousedown", "1"});
        run({"xdotool", "mousemove_relative", "--sync", "5", "5"});
        std::this_thread::sleep_for(100ms);
        run({"xdotool", "mousemove_relative", "--sync", "60", "40"});
        run({"xdotool", "mouseup", "1"});
        eventually(moved, 1s);
    }
    EXPECT_TRUE(moved()) << "the window stayed at " << before->x << "," << before->y;
}

// A display that is named but answers nothing: opening the window fails as a value, with X's
// reason, instead of Qt aborting the process.
TEST(NoX, UnreachableDisplayIsAnErrorValue) {
    const Ran r = run({"env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=:9999", "sh", "-c",
                       "exec \"$0\" 2>&1", KIT_X11_PROBE},
                      {}, true, 10s);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("kit-probe: could not connect to display :9999"), std::string::npos) << r.out;
}

}  // namespace
