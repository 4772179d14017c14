// The home screen's frame at 960 × 600 with the launcher's own render (frame, fonts, icons and
// pictures): while an install runs (Busy: progress texts, bar, sheen and spinner, redrawn every
// frame) against the same screen with the game ready, and an empty frame as the floor. The
// clock moves 1/60 s a frame, so the animations move as on screen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "field/field.h"
#include "kit/kit.h"
#include "launcher/launcher.h"
#include "theme/fonts.h"
#include "views/assets.h"

namespace {

using namespace std::chrono_literals;
using vorn::launcher::Launcher;
namespace gs = vorn::launcher::game_state;

constexpr std::uint64_t MiB = 1 << 20;

struct Empty {
    kit::AnyElement render(kit::Window&, kit::Context<Empty>&) { return kit::div(); }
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

    kit::Window& open(vorn::launcher::GameState state) {
        kit::WindowOptions o;
        o.size = {960, 600};
        o.show = false;
        o.decorations = kit::WindowDecorations::Client;
        auto w = app.open_window(o, [state](kit::Window&, kit::App& a) -> kit::AnyView {
            return a.new_entity<Launcher>([&](kit::Context<Launcher>& cx) {
                Launcher l;
                const auto field = [&cx](std::string_view placeholder, bool masked) {
                    return cx.new_entity<vorn::Field>([&](kit::Context<vorn::Field>& fcx) {
                        return vorn::Field::make(placeholder, masked, fcx);
                    });
                };
                l.username = field("Username", false);
                l.password = field("Password", true);
                l.recovery_code = field("Recovery code", false);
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
        });
        if (!w) std::abort();
        return **w;
    }

    // One frame as the screen would draw it 1/60 s after the last.
    QImage frame(kit::Window& w) {
        now += 16'666'667ns;
        return w.render_to_image();
    }

    kit::Instant now = kit::Clock::now();
    kit::App app;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void run(benchmark::State& state, const char* name, kit::Window& w,
         std::atomic<std::uint64_t>* counter) {
    Fixture& f = fixture();
    // Past the entrance animations, as on a screen that has been showing for a while.
    for (int i = 0; i < 60; ++i) f.frame(w);
    if (const char* dir = std::getenv("VORN_BENCH_FRAMES"))
        f.frame(w).save(QString(dir) + "/home-" + name + ".png");
    for (auto _ : state) {
        // About 4 MB/s, as the job would count it, kept short of the total.
        if (counter && counter->fetch_add(64 * 1024) > 190 * MiB) counter->store(50 * MiB);
        benchmark::DoNotOptimize(f.frame(w));
    }
}

void empty_frame(benchmark::State& state) {
    kit::WindowOptions o;
    o.size = {960, 600};
    o.show = false;
    auto w = fixture().app.open_window(o, [](kit::Window&, kit::App& a) -> kit::AnyView {
        return a.new_entity<Empty>([](kit::Context<Empty>&) { return Empty{}; });
    });
    run(state, "empty", **w, nullptr);
}

void home_ready(benchmark::State& state) {
    run(state, "ready", fixture().open(gs::Ready{}), nullptr);
}

void home_busy(benchmark::State& state) {
    // 50 of 200 MiB after 10 s.
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(50 * MiB);
    kit::Window& w =
        fixture().open(gs::Busy{"INSTALLING", 200 * MiB, counter, fixture().now - 10s});
    run(state, "busy", w, counter.get());
}

BENCHMARK(empty_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(home_ready)->Unit(benchmark::kMicrosecond);
BENCHMARK(home_busy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
