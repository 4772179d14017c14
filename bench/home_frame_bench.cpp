// The home screen's frame at 960 × 600 while an install runs (Busy: progress texts, bar, sheen
// and spinner, redrawn every frame) against the same screen with the game ready. Each round
// draws an empty frame, the ready screen and the busy screen one after another, so every figure
// is a ratio to a peer measured moments before on the same noisy machine. The clock moves 1/60 s
// a round, so the animations and the progress move as on screen. Times are the drawing
// thread's CPU time.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "kit/kit.h"
#include "launcher/launcher.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "views/assets.h"
#include "views/screens.h"

namespace {

using namespace std::chrono_literals;
using vorn::launcher::Launcher;
namespace gs = vorn::launcher::game_state;

constexpr std::uint64_t MiB = 1 << 20;

struct Empty {
    kit::AnyElement render(kit::Window&, kit::Context<Empty>&) { return kit::div(); }
};

// The home screen of a Launcher on the window's colours.
struct HomeView {
    kit::Entity<Launcher> launcher;
    kit::AnyElement render(kit::Window& window, kit::Context<HomeView>& cx) {
        kit::AnyElement content;
        launcher.update(cx.app(), [&](Launcher& l, kit::Context<Launcher>& lcx) {
            content = vorn::views::render_home(l, window, lcx);
        });
        return kit::div()
            .size_full()
            .bg(vorn::theme::palette::window_bg)
            .text_color(vorn::theme::palette::white)
            .font_family("Barlow")
            .child(std::move(content));
    }
};

struct Fixture {
    Fixture()
        : app([assets = vorn::views::Assets{}](std::string_view p) { return assets.load(p); }) {
        std::array<std::span<const std::uint8_t>, 4> fonts;
        const auto builtin = vorn::theme::builtin_fonts();
        for (std::size_t i = 0; i < fonts.size(); ++i) fonts[i] = builtin[i].bytes;
        if (!app.register_fonts(fonts)) std::abort();
        app.set_clock([this] { return now; });
    }

    kit::Window& open(std::function<kit::AnyView(kit::App&)> view) {
        kit::WindowOptions o;
        o.size = {960, 600};
        o.show = false;
        o.decorations = kit::WindowDecorations::Client;
        auto w = app.open_window(o, [view](kit::Window&, kit::App& a) { return view(a); });
        if (!w) std::abort();
        return **w;
    }

    kit::Window& open_home(vorn::launcher::GameState state) {
        return open([state](kit::App& a) -> kit::AnyView {
            auto launcher = a.new_entity<Launcher>([&](kit::Context<Launcher>& cx) {
                Launcher l;
                l.make_fields(cx);
                l.screen = vorn::launcher::screen::Home{
                    std::make_shared<const vorn::launcher::Session>(
                        vorn::launcher::Session{"ada", "session", "device"}),
                    state};
                l.installed = vorn::update::Manifest{};
                l.installed->version = "1.2";
                l.editions = {{"main", "Vorn Survival", true}};
                l.edition = "main";
                return l;
            });
            return a.new_entity<HomeView>(
                [&](kit::Context<HomeView>&) { return HomeView{std::move(launcher)}; });
        });
    }

    kit::Instant now = kit::Clock::now();
    kit::App app;
};

// Drawing runs on this thread alone: its CPU time is the cost, whatever else the machine does.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void home_busy_against_ready(benchmark::State& state) {
    Fixture f;
    kit::Window& empty = f.open([](kit::App& a) -> kit::AnyView {
        return a.new_entity<Empty>([](kit::Context<Empty>&) { return Empty{}; });
    });
    kit::Window& ready = f.open_home(gs::Ready{});
    // 50 of 200 MiB after 10 s, then about 4 MB/s as the job would count it.
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(50 * MiB);
    kit::Window& busy = f.open_home(gs::Busy{"INSTALLING", 200 * MiB, counter, f.now - 10s});

    // Past the entrance animations, as on a screen that has been showing for a while.
    for (int i = 0; i < 60; ++i) {
        f.now += 16'666'667ns;
        ready.render_to_image();
        busy.render_to_image();
    }
    if (const char* dir = std::getenv("VORN_BENCH_FRAMES")) {
        ready.render_to_image().save(QString(dir) + "/home-ready.png");
        busy.render_to_image().save(QString(dir) + "/home-busy.png");
    }

    std::vector<double> empty_ms, ready_ms, busy_ms, ratios;
    for (auto _ : state) {
        f.now += 16'666'667ns;
        if (counter->fetch_add(64 * 1024) > 190 * MiB) counter->store(50 * MiB);
        const double t0 = thread_ms();
        benchmark::DoNotOptimize(empty.render_to_image());
        const double t1 = thread_ms();
        benchmark::DoNotOptimize(ready.render_to_image());
        const double t2 = thread_ms();
        benchmark::DoNotOptimize(busy.render_to_image());
        const double t3 = thread_ms();
        state.SetIterationTime((t3 - t2) / 1e3);
        empty_ms.push_back(t1 - t0);
        ready_ms.push_back(t2 - t1);
        busy_ms.push_back(t3 - t2);
        ratios.push_back(busy_ms.back() / ready_ms.back());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["empty_ms"] = median(empty_ms);
    state.counters["ready_ms"] = median(ready_ms);
    state.counters["busy_ms"] = median(busy_ms);
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_med"] = median(ratios);
    state.counters["ratio_max"] = ratios.back();
    // Share of one core when the busy screen is drawn 60 times a second.
    state.counters["core_pct_60fps"] = median(busy_ms) * 60 / 10;
}

BENCHMARK(home_busy_against_ready)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
