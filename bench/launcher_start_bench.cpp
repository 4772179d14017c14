// The launcher seen from outside, under Xvfb and openbox: time from starting vorn-launcher-dev
// to its window being mapped and painted, next to a bare Qt window in the same runs; then, with
// the splash showing, its CPU use in five 2 s spells with the window active and five inactive,
// and its resident memory. Both programs run in a network namespace of their own; the dev
// flavour's port is held silent there, so its start-up job hangs and the splash (and drift)
// keep going.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "proc_cpu.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
using Clock = std::chrono::steady_clock;

// Walks the top-level windows and their children (openbox puts each client in a frame).
std::optional<xcb_window_t> find_named(xcb_connection_t* c, xcb_window_t root,
                                       const std::string& name) {
    std::vector<xcb_window_t> todo{root};
    for (int depth = 0; depth < 3 && !todo.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : todo) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            if (!tree) continue;
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_property_reply_t* p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                    nullptr);
                const bool match =
                    p &&
                    std::string(static_cast<const char*>(xcb_get_property_value(p)),
                                static_cast<std::size_t>(xcb_get_property_value_length(p))) == name;
                std::free(p);
                if (match) {
                    std::free(tree);
                    return kids[i];
                }
                next.push_back(kids[i]);
            }
            std::free(tree);
        }
        todo = std::move(next);
    }
    return std::nullopt;
}

// The pixel at the window's centre, once it is viewable; none before.
std::optional<std::uint32_t> centre_pixel(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) return std::nullopt;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 480, 300, 1, 1, ~0u), nullptr);
    if (!img || xcb_get_image_data_length(img) < 4) {
        std::free(img);
        return std::nullopt;
    }
    std::uint32_t px = 0;
    std::copy_n(xcb_get_image_data(img), 4, reinterpret_cast<std::uint8_t*>(&px));
    std::free(img);
    return px & 0xffffffu;
}

struct Started {
    pid_t pid = -1;
    double ms = -1;  // to the first painted pixel; negative when it never came
};

// Starts the program isolated and polls until its window shows something other than the black
// root beneath it.
Started start_and_wait(xcb_connection_t* c, xcb_window_t root, const std::vector<std::string>& argv,
                       const std::string& title) {
    const auto t0 = Clock::now();
    Started s{spawn(argv)};
    std::optional<xcb_window_t> window;
    for (auto end = t0 + std::chrono::seconds(20); Clock::now() < end;) {
        if (!window) window = find_named(c, root, title);
        if (window) {
            if (auto px = centre_pixel(c, *window); px && *px != 0) {
                s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return s;
}

long status_kib(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void print_row(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s min %8.2f  median %8.2f  max %8.2f %s\n", what, v.front(), median(v),
                v.back(), unit);
}

// Share of one core in each of five 2 s spells.
std::vector<double> cpu_shares(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    std::vector<double> shares;
    for (int i = 0; i < 5; ++i) {
        const double before = cpu_seconds(stat);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        shares.push_back((cpu_seconds(stat) - before) / wall * 100);
    }
    return shares;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    XSession x;
    if (const std::string why = x.start(); !why.empty()) {
        std::fprintf(stderr, "launcher_start_bench: %s\n", why.c_str());
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const std::vector<std::string> launcher = {RUN_ISOLATED, "--hold-port", "8443", "--",
                                               LAUNCHER_DEV};
    const std::vector<std::string> minimal = {RUN_ISOLATED, "--", MINIMAL_QT_WINDOW};

    // Interleaved, so that the machine's load falls on both alike.
    std::vector<double> launcher_ms, minimal_ms, ratios;
    for (int i = 0; i < runs + 1; ++i) {
        const Started m = start_and_wait(c, root, minimal, "minimal");
        stop(m.pid);
        const Started l = start_and_wait(c, root, launcher, "Vorn");
        stop(l.pid);
        if (i == 0) continue;  // the first run warms the page cache
        if (m.ms < 0 || l.ms < 0) {
            std::fprintf(stderr, "launcher_start_bench: a window never painted\n");
            return 1;
        }
        launcher_ms.push_back(l.ms);
        minimal_ms.push_back(m.ms);
        ratios.push_back(l.ms / m.ms);
    }
    std::printf("Start to first painted window, %d runs each:\n", runs);
    print_row("vorn-launcher-dev", launcher_ms, "ms");
    print_row("bare Qt window", minimal_ms, "ms");
    print_row("ratio launcher / bare", ratios, "x");

    // The splash with its animations and the drift, window active, then inactive behind the
    // bare window.
    const Started l = start_and_wait(c, root, launcher, "Vorn");
    const std::string id = find_window("^Vorn$");
    run({"xdotool", "windowactivate", "--sync", id});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<double> active = cpu_shares(l.pid);
    const long rss = status_kib(l.pid, "VmRSS"), hwm = status_kib(l.pid, "VmHWM");
    const Started m = start_and_wait(c, root, minimal, "minimal");
    run({"xdotool", "windowactivate", "--sync", find_window("^minimal$")});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<double> inactive = cpu_shares(l.pid);
    stop(m.pid);
    stop(l.pid);
    std::printf("CPU with the splash showing, share of one core, five spells of 2 s:\n");
    print_row("window active", active, "%");
    print_row("window inactive", inactive, "%");
    std::printf("Resident memory: %.1f MiB (peak %.1f MiB)\n", double(rss) / 1024,
                double(hwm) / 1024);
    xcb_disconnect(c);
    return 0;
}
