// A real install seen from outside, under Xvfb and openbox: vorn-launcher-dev resumes a session
// against the local dev server (both in a network namespace of their own), and INSTALL is
// clicked; from the click to the installed state on disk, the launcher's CPU time is read from
// /proc, for the whole process and for its main thread, which draws every frame while the job
// runs (the job itself works on the background pool); then, as its peer, the main thread over
// 5 s of the same screen with the game ready. Each run starts afresh with nothing installed;
// the runs go first at the server's full speed, then with chunks held back 100 ms each, and
// figures are given as min / median / max over the runs.
#include <sys/types.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "proc_cpu.h"
#include "serve_and_launch.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
namespace ts = vorn::test_support;
using Clock = std::chrono::steady_clock;

constexpr std::size_t MiB = 1 << 20;

struct Sample {
    double process = 0, main_thread = 0;
};
Sample sample(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    return {cpu_seconds(proc + "/stat"),
            cpu_seconds(proc + "/task/" + std::to_string(pid) + "/stat")};
}

std::string game_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

struct Run {
    double seconds = 0;     // click to installed
    double process = 0;     // % of one core, whole process
    double drawing = 0;     // % of one core, main thread
    double draw_share = 0;  // main thread's part of the process's CPU time, %
    double ready = 0;       // % of one core, main thread, the same screen ready afterwards
};

// The launcher's data folder says this token's device is signed in as "ada".
constexpr const char* device_token =
    "0d9e8c7b6a5f4e3d2c1b0a99887766554433221100ffeeddccbbaa0011223344";

std::optional<Run> install_once(const std::filesystem::path& data, bool slow) {
    const ts::TempDir home;
    std::filesystem::create_directories(home.path() / "vorn");
    std::ofstream(home.path() / "vorn" / "account.json")
        << R"({"username":"ada","device":")" << device_token << R"("})";
    std::vector<std::string> faults;
    if (slow)
        faults = {"--fault", R"({"path": "/api/releases/game/beta/chunks/*", "delayMs": 100})"};
    const std::vector<std::string> argv =
        ts::serve_and_launch(RUN_ISOLATED, data.string(), home.path().string(), LAUNCHER_DEV,
                             home.path().string(), faults);
    const pid_t shell = spawn(argv);
    std::string id;
    eventually([&] { return !(id = find_window("^Vorn$")).empty(); }, 30s);
    std::optional<Run> result;
    pid_t pid = 0;
    std::ifstream(home.path() / "launcher.pid") >> pid;
    const std::string shot = (home.path() / "shot.png").string();
    const auto offered = [&] {
        run({SCREENSHOT, shot, id}, {}, true, 30s);
        const QImage i(QString::fromStdString(shot));
        return !i.isNull() && qRed(i.pixel(600, 538)) + qGreen(i.pixel(600, 538)) > 490;
    };
    if (!id.empty() && pid > 0 && eventually(offered, 60s)) {
        run({"xdotool", "windowactivate", "--sync", id});
        run({"xdotool", "mousemove", "--window", id, "600", "538"});
        std::this_thread::sleep_for(200ms);
        const Sample before = sample(pid);
        const auto t0 = Clock::now();
        run({"xdotool", "click", "1"});
        const auto installed = home.path() / "vorn" / "game" / "beta.json";
        if (eventually([&] { return std::filesystem::exists(installed); }, 300s)) {
            const Sample after = sample(pid);
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            const double process = after.process - before.process;
            const double main = after.main_thread - before.main_thread;
            // The peer: the same window over the same screen once the game is ready (the
            // background still moves, the progress block is gone).
            std::this_thread::sleep_for(1s);
            const Sample ready_from = sample(pid);
            std::this_thread::sleep_for(5s);
            const double ready = (sample(pid).main_thread - ready_from.main_thread) / 5 * 100;
            result = Run{wall, process / wall * 100, main / wall * 100,
                         process > 0 ? main / process * 100 : 0, ready};
        }
    }
    stop(shell);
    eventually([] { return find_window("^Vorn$").empty(); }, 5s);
    return result;
}

void print_row(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("  %-34s min %7.2f  median %7.2f  max %7.2f %s\n", what, v.front(), v[v.size() / 2],
                v.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::size_t size = 128 * MiB;
    const ts::TempDir data;
    ts::seed_account(
        data.path(),
        {.username = "ada", .password = "a password long enough", .device_token = device_token});
    ts::seed_editions(data.path(), {{"beta", "Vorn Beta", true}});
    ts::seed_release(data.path(),
                     {"game/beta",
                      "1.0",
                      1,
                      "vorn",
                      {{"vorn", "#!/bin/sh\n", true}, {"data/world.pak", game_bytes(size)}},
                      "linux-x86_64",
                      1 << 20});
    XSession x;
    if (const std::string why = x.start(); !why.empty()) {
        std::fprintf(stderr, "home_install_bench: %s\n", why.c_str());
        return 1;
    }
    for (bool slow : {false, true}) {
        std::vector<double> seconds, process, drawing, share, ready, against_ready;
        for (int i = 0; i < runs; ++i) {
            const auto r = install_once(data.path(), slow);
            if (!r) {
                std::fprintf(stderr, "home_install_bench: an install did not finish\n");
                return 1;
            }
            seconds.push_back(r->seconds);
            process.push_back(r->process);
            drawing.push_back(r->drawing);
            share.push_back(r->draw_share);
            ready.push_back(r->ready);
            against_ready.push_back(r->ready > 0 ? r->drawing / r->ready : 0);
        }
        std::printf("Install of %zu MiB in 1 MiB chunks, %s, %d runs:\n", size / MiB,
                    slow ? "each chunk held back 100 ms" : "server at full speed", runs);
        print_row("click to installed", seconds, "s");
        print_row("process CPU", process, "% of one core");
        print_row("main thread (drawing) CPU", drawing, "% of one core");
        print_row("main thread's share of the CPU", share, "%");
        print_row("main thread CPU, ready afterwards", ready, "% of one core");
        print_row("main thread, installing / ready", against_ready, "");
    }
    return 0;
}
