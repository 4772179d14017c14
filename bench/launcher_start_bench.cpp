// The launcher seen from outside, under Xvfb and openbox, each program in a network namespace of
// its own. Nothing inside the program is timed or counted; three parts, each chosen by name on
// the command line (all three without one):
//
// - start: the time from starting vorn-launcher-dev to its window being mapped and painted,
//   next to a bare Qt window, interleaved run by run.
// - splash: the launcher against the dev server, whose answer to the launcher's own release is
//   held back, so the start-up job waits and the splash keeps showing.
// - home: the launcher resumes a session with the game installed and rests on the home screen,
//   at 1× and at 2× (QT_SCALE_FACTOR=2).
//
// On the splash and the home screen, the process's CPU time in five 2 s spells with its window
// active, then five with the peer's window active, and the same spells of the peer: a bare Qt
// window with one repeating animation, running beside the launcher all along; and the resident
// memory of both after the active spells.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "proc_cpu.h"
#include "serve_and_launch.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "x_probe.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
namespace ts = vorn::test_support;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wide enough that the launcher (centred) and the peer (moved to the left edge) never overlap,
// even at 2×, where each is 1920 × 1200.
constexpr int screen_width = 5760, screen_height = 1400;

const std::vector<std::string> launcher_alone = {RUN_ISOLATED, "--hold-port", "8443", "--",
                                                 LAUNCHER_DEV};
const std::vector<std::string> bare_window = {RUN_ISOLATED, "--", MINIMAL_QT_WINDOW};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void print_row(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("  %-34s min %8.2f  median %8.2f  max %8.2f %s\n", what, v.front(), median(v),
                v.back(), unit);
}

// A row of CPU shares with its aim, judged by the median.
void print_aim(const char* what, const std::vector<double>& v, double aim) {
    print_row(what, v, "%");
    std::printf("  %-34s aim at most %.1f %%: %s\n", "", aim, median(v) <= aim ? "met" : "MISSED");
}

long status_kib(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

void print_memory(const char* what, pid_t pid) {
    std::printf("  %-34s resident %.1f MiB (peak %.1f MiB)\n", what,
                double(status_kib(pid, "VmRSS")) / 1024, double(status_kib(pid, "VmHWM")) / 1024);
}

// ---- start ----

struct Started {
    pid_t pid = -1;
    double ms = -1;  // to the first painted pixel; negative when it never came
};

// Starts the program and polls until its window shows something other than the black root
// beneath it.
Started start_and_wait(xcb_connection_t* c, xcb_window_t root, const std::vector<std::string>& argv,
                       const std::string& title) {
    const auto t0 = Clock::now();
    Started s{spawn(argv)};
    std::optional<xcb_window_t> window;
    for (auto end = t0 + std::chrono::seconds(20); Clock::now() < end;) {
        if (!window) window = bench::find_named(c, root, title);
        if (window) {
            if (auto px = bench::pixel(c, *window, 480, 300); px && *px != 0) {
                s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return s;
}

bool start_times(xcb_connection_t* c, xcb_window_t root, int runs) {
    std::vector<double> launcher_ms, bare_ms, ratios;
    for (int i = 0; i < runs + 1; ++i) {
        const Started m = start_and_wait(c, root, bare_window, "minimal");
        stop(m.pid);
        const Started l = start_and_wait(c, root, launcher_alone, "Vorn");
        stop(l.pid);
        if (i == 0) continue;  // the first run warms the page cache
        if (m.ms < 0 || l.ms < 0) {
            std::fprintf(stderr, "launcher_start_bench: a window never painted\n");
            return false;
        }
        launcher_ms.push_back(l.ms);
        bare_ms.push_back(m.ms);
        ratios.push_back(l.ms / m.ms);
    }
    std::printf("Start to first painted window, %d runs each:\n", runs);
    print_row("vorn-launcher-dev", launcher_ms, "ms");
    print_row("bare Qt window", bare_ms, "ms");
    print_row("ratio launcher / bare", ratios, "x");
    std::printf("  %-34s aim at most 1.5 x: %s\n", "", median(ratios) <= 1.5 ? "met" : "MISSED");
    return true;
}

// ---- CPU over spells ----

struct Spells {
    std::vector<double> launcher, peer;  // % of one core, one entry a spell
    double launcher_total = 0;           // % of one core over all the spells together
};

// Five 2 s spells, each measuring both processes over the same wall time.
Spells cpu_spells(pid_t launcher, pid_t peer) {
    const std::string l = "/proc/" + std::to_string(launcher) + "/stat";
    const std::string p = "/proc/" + std::to_string(peer) + "/stat";
    Spells s;
    const double first = cpu_seconds(l);
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) {
        const double l0 = cpu_seconds(l), p0 = cpu_seconds(p);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        s.launcher.push_back((cpu_seconds(l) - l0) / wall * 100);
        s.peer.push_back((cpu_seconds(p) - p0) / wall * 100);
    }
    s.launcher_total = (cpu_seconds(l) - first) /
                       std::chrono::duration<double>(Clock::now() - start).count() * 100;
    return s;
}

// The peer: started beside the launcher, at the launcher's scale, at the screen's left edge.
struct Peer {
    pid_t pid = -1;
    std::string id;
};
std::optional<Peer> start_peer() {
    Peer peer;
    peer.pid = spawn({MINIMAL_QT_WINDOW, "--animate"});
    if (peer.pid <= 0 ||
        !eventually([&] { return !(peer.id = find_window("^minimal animated$")).empty(); }, 30s)) {
        stop(peer.pid);
        return std::nullopt;
    }
    run({"xdotool", "windowmove", "--sync", peer.id, "0", "0"});
    return peer;
}

void activate(const std::string& id) {
    run({"xdotool", "windowactivate", "--sync", id});
}

// The launcher with the dev server beside it in a network namespace of their own; its data
// folder is `home`, where the pair also leaves the launcher's process id.
struct Pair {
    pid_t shell = -1, launcher = -1;
    std::string id;
};
std::optional<Pair> launch(const fs::path& data, const fs::path& home,
                           const std::vector<std::string>& faults) {
    fs::remove(home / "launcher.pid");
    Pair pair;
    pair.shell = spawn(ts::serve_and_launch(RUN_ISOLATED, data.string(), home.string(),
                                            LAUNCHER_DEV, home.string(), faults));
    const bool up =
        pair.shell > 0 &&
        eventually([&] { return !(pair.id = find_window("^Vorn$")).empty(); }, 30s) &&
        eventually([&] { return (std::ifstream(home / "launcher.pid") >> pair.launcher).good(); },
                   5s);
    if (up) return pair;
    stop(pair.shell);
    return std::nullopt;
}

void end(const Pair& pair) {
    stop(pair.shell);
    eventually([] { return find_window("^Vorn$").empty(); }, 5s);
}

// Scales the next programs started by this process; 1 leaves Qt to its default.
void set_scale(int scale) {
    if (scale == 1)
        unsetenv("QT_SCALE_FACTOR");
    else
        setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1);
}

// ---- splash ----

bool splash(xcb_connection_t* c) {
    const ts::TempDir data, home;
    const auto peer = start_peer();
    // The start-up job's first request, for the launcher's own release, waits until the
    // launcher's one-minute limit: longer than the spells take.
    const auto pair =
        peer ? launch(data.path(), home.path(),
                      {"--fault", R"({"path": "/api/releases/launcher/*", "delayMs": 600000})"})
             : std::nullopt;
    const xcb_window_t window = pair ? xcb_window_t(std::stoul(pair->id)) : 0;
    const bool painted = pair && eventually(
                                     [&] {
                                         const auto px = bench::pixel(c, window, 480, 300);
                                         return px && *px != 0;
                                     },
                                     30s);
    if (!painted) {
        std::fprintf(stderr, "launcher_start_bench: the splash did not show\n");
        if (pair) end(*pair);
        if (peer) stop(peer->pid);
        return false;
    }
    activate(pair->id);
    std::this_thread::sleep_for(1s);
    const Spells active = cpu_spells(pair->launcher, peer->pid);
    std::printf("The splash, CPU in five 2 s spells, share of one core:\n");
    print_aim("launcher, window active", active.launcher, 3);
    print_row("peer, the same spells", active.peer, "%");
    print_memory("launcher", pair->launcher);
    activate(peer->id);
    std::this_thread::sleep_for(1s);
    const Spells inactive = cpu_spells(pair->launcher, peer->pid);
    print_aim("launcher, window inactive", inactive.launcher, 3);
    print_row("peer, the same spells", inactive.peer, "%");
    end(*pair);
    stop(peer->pid);
    return true;
}

// ---- home ----

// The launcher's data folder says this token's device is signed in as "ada".
constexpr const char* device_token =
    "3c5e7a9b1d2f4e6a8c0b2d4f6e8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b9d2f4a";

// The main button's label, in device pixels: white for INSTALL and PLAY, dim while checking.
bool main_button_white(xcb_connection_t* c, const std::string& id, int scale) {
    const auto px = bench::pixel(c, xcb_window_t(std::stoul(id)), 600 * scale, 538 * scale);
    return px && ((*px >> 16) & 0xff) + ((*px >> 8) & 0xff) + (*px & 0xff) > 690;
}

// Installs the game once through the launcher, so that later starts find it installed.
bool install_game(xcb_connection_t* c, const fs::path& data, const fs::path& home) {
    const auto pair = launch(data, home, {});
    if (!pair) return false;
    activate(pair->id);
    const bool offered = eventually([&] { return main_button_white(c, pair->id, 1); }, 60s);
    if (offered) {
        run({"xdotool", "mousemove", "--window", pair->id, "600", "538"});
        std::this_thread::sleep_for(200ms);
        run({"xdotool", "click", "1"});
    }
    const bool installed =
        offered &&
        eventually([&] { return fs::exists(home / "vorn" / "game" / "beta.json"); }, 120s);
    end(*pair);
    return installed;
}

bool home_screen(xcb_connection_t* c, const fs::path& data, const fs::path& home, int scale) {
    set_scale(scale);
    const auto peer = start_peer();
    const auto pair = peer ? launch(data, home, {}) : std::nullopt;
    set_scale(1);
    const auto ready = [&] {
        return eventually([&] { return main_button_white(c, pair->id, scale); }, 60s);
    };
    if (!pair || (activate(pair->id), !ready())) {
        std::fprintf(stderr, "launcher_start_bench: the home screen at %d× was not ready\n", scale);
        if (pair) end(*pair);
        if (peer) stop(peer->pid);
        return false;
    }
    // An activation may start a check of its own; let it end.
    std::this_thread::sleep_for(1s);
    ready();
    const Spells active = cpu_spells(pair->launcher, peer->pid);
    std::printf(
        "The home screen at %d×, game installed, CPU in five 2 s spells, share of one core:\n",
        scale);
    print_aim("launcher, window active", active.launcher, scale == 1 ? 3 : 10);
    print_row("peer, the same spells", active.peer, "%");
    print_memory("launcher", pair->launcher);
    print_memory("peer", peer->pid);
    if (scale == 1) {
        const long rss = status_kib(pair->launcher, "VmRSS");
        std::printf("  %-34s aim at most 50 MiB: %s\n", "", rss <= 50 * 1024 ? "met" : "MISSED");
    }
    activate(peer->id);
    std::this_thread::sleep_for(1s);
    const Spells inactive = cpu_spells(pair->launcher, peer->pid);
    print_row("launcher, window inactive", inactive.launcher, "%");
    std::printf("  %-34s over the 10 s: %.2f %% (aim at most 0.5 %%: %s)\n", "",
                inactive.launcher_total, inactive.launcher_total <= 0.5 ? "met" : "MISSED");
    print_row("peer, the same spells", inactive.peer, "%");
    end(*pair);
    stop(peer->pid);
    return true;
}

bool home(xcb_connection_t* c) {
    const ts::TempDir data, home;
    ts::seed_account(
        data.path(),
        {.username = "ada", .password = "a password long enough", .device_token = device_token});
    ts::seed_editions(data.path(), {{"beta", "Vorn Beta", true}});
    ts::seed_release(data.path(), {"game/beta", "1.0", 1, "vorn", {{"vorn", "#!/bin/sh\n", true}}});
    fs::create_directories(home.path() / "vorn");
    std::ofstream(home.path() / "vorn" / "account.json")
        << R"({"username":"ada","device":")" << device_token << R"("})";
    if (!install_game(c, data.path(), home.path())) {
        std::fprintf(stderr, "launcher_start_bench: the game did not install\n");
        return false;
    }
    return home_screen(c, data.path(), home.path(), 1) &&
           home_screen(c, data.path(), home.path(), 2);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::set<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "start" || a == "splash" || a == "home")
            parts.insert(a);
        else if (std::atoi(a.c_str()) > 0)
            runs = std::atoi(a.c_str());
        else {
            std::fprintf(stderr, "usage: launcher_start_bench [RUNS] [start] [splash] [home]\n");
            return 2;
        }
    }
    if (parts.empty()) parts = {"start", "splash", "home"};
    XSession x;
    if (const std::string why = x.start(screen_width, screen_height); !why.empty()) {
        std::fprintf(stderr, "launcher_start_bench: %s\n", why.c_str());
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool ok = true;
    if (parts.count("start")) ok = start_times(c, root, runs) && ok;
    if (parts.count("splash")) ok = splash(c) && ok;
    if (parts.count("home")) ok = home(c) && ok;
    xcb_disconnect(c);
    return ok ? 0 : 1;
}
