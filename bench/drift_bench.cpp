// The animated background's cost. Each round draws the floor (one opaque picture of the
// surface's size) and then the subject into a new surface of the same size, so every figure is
// a ratio to a floor measured moments before it on the same noisy machine. Subjects: an empty
// frame (a new surface, cleared), the drift alone (as drawn, and as one path per colour per
// layer), the backdrop with and without the veils, and the window's whole background (backdrop
// picture, drift, two gradient veils), at 960 × 600 and at twice that scale. The drift's clock
// moves on by a 30th of a second each round. Times are the process's CPU time: Qt blends large
// images on helper threads, and their time is part of the cost.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drift/drift.h"
#include "drift/paint.h"
#include "kit/kit.h"
#include "theme/canvas.h"
#include "theme/palette.h"
#include "views/images.h"

namespace {

using namespace vorn;

// An opaque picture of w × h, encoded the way built-in pictures are.
std::shared_ptr<const kit::Image> opaque_picture(int w, int h) {
    static std::vector<std::unique_ptr<QByteArray>> kept;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    auto bytes = std::make_unique<QByteArray>();
    QBuffer buffer(bytes.get());
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    kept.push_back(std::move(bytes));
    const QByteArray& b = *kept.back();
    return kit::Image::from_encoded(
        {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())});
}

float g_time = 0;

kit::AnyElement floor_scene(const std::shared_ptr<const kit::Image>& picture) {
    return kit::div().size_full().child(kit::img(picture)
                                            .absolute()
                                            .top(kit::px(0))
                                            .left(kit::px(0))
                                            .size_full()
                                            .object_fit(kit::ObjectFit::Fill));
}

kit::AnyElement empty_scene() {
    return kit::div();
}

kit::AnyElement drift_scene() {
    return kit::div().size_full().child(drift_render(g_time));
}

// The drift as one filled path per colour per layer, for comparison.
kit::AnyElement drift_paths_scene() {
    return kit::div().size_full().child(
        kit::canvas(theme::empty_prepaint, [](kit::Bounds b, kit::Window& w, kit::App&) {
            paint_drift_paths(g_time, b, w);
        }).size_full());
}

// The frame's background as the window draws it behind every screen, optionally without
// the drift or the veils, to tell where the time goes; the veils kept as one picture, as the
// frame draws them, or drawn as two gradients every frame.
kit::AnyElement background(bool with_drift, bool with_veils, bool cached_veils = true) {
    using theme::with_alpha8;
    using theme::palette::navy;
    const auto veil = [](float angle, std::uint8_t alpha, float clear_at) {
        return kit::div()
            .absolute()
            .top(kit::px(0))
            .left(kit::px(0))
            .size_full()
            .bg(kit::linear_gradient(angle, {with_alpha8(navy, alpha), 0},
                                     {with_alpha8(navy, 0), clear_at}));
    };
    return kit::div()
        .size_full()
        .relative()
        .bg(theme::palette::window_bg)
        .child(kit::img(views::backdrop_image())
                   .absolute()
                   .top(kit::px(0))
                   .left(kit::px(0))
                   .size_full()
                   .fit_cover())
        .child(with_drift ? kit::AnyElement(drift_render(g_time)) : kit::AnyElement())
        .child([&]() -> kit::AnyElement {
            if (!with_veils) return {};
            kit::Div veils = kit::div()
                                 .absolute()
                                 .top(kit::px(0))
                                 .left(kit::px(0))
                                 .size_full()
                                 .child(veil(90, 219, 0.62f))
                                 .child(veil(0, 179, 0.34f));
            if (!cached_veils) return veils;
            return kit::cached("veils", std::move(veils));
        }());
}
kit::AnyElement background_scene() {
    return background(true, true);
}
kit::AnyElement backdrop_scene() {
    return background(false, false);
}
kit::AnyElement backdrop_veils_scene() {
    return background(false, true);
}
kit::AnyElement background_uncached_scene() {
    return background(true, true, false);
}

struct SceneView {
    std::function<kit::AnyElement()> build;
    kit::AnyElement render(kit::Window&, kit::Context<SceneView>&) { return build(); }
};

kit::App& app() {
    static kit::App app;
    return app;
}

kit::Window& open(std::function<kit::AnyElement()> build) {
    kit::WindowOptions o;
    o.size = {960, 600};
    o.show = false;
    auto w = app().open_window(o, [build](kit::Window&, kit::App& a) {
        return a.new_entity<SceneView>([&](kit::Context<SceneView>&) { return SceneView{build}; });
    });
    return **w;
}

// Only the drawing runs in this process (on this thread and Qt's helper threads): its CPU time
// is the cost, whatever else the machine does.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void measure(benchmark::State& state, std::function<kit::AnyElement()> subject, float scale,
             const char* frame_name) {
    const int w = int(960 * scale), h = int(600 * scale);
    kit::Window& floor_window =
        open([picture = opaque_picture(w, h)] { return floor_scene(picture); });
    kit::Window& subject_window = open(std::move(subject));
    g_time = 12.5f;
    if (const char* dir = std::getenv("DRIFT_BENCH_FRAMES"))
        subject_window.render_to_image(scale).save(QString(dir) + "/" + frame_name + ".png");
    std::vector<double> subject_ms, floor_ms, ratios;
    for (auto _ : state) {
        const double t0 = cpu_ms();
        benchmark::DoNotOptimize(floor_window.render_to_image(scale));
        const double t1 = cpu_ms();
        benchmark::DoNotOptimize(subject_window.render_to_image(scale));
        const double t2 = cpu_ms();
        state.SetIterationTime((t2 - t1) / 1e3);
        subject_ms.push_back(t2 - t1);
        floor_ms.push_back(t1 - t0);
        ratios.push_back(subject_ms.back() / floor_ms.back());
        g_time += 1.f / 30;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(ratios.begin(), ratios.end());
    state.counters["floor_ms"] = median(floor_ms);
    state.counters["ms"] = median(subject_ms);
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_med"] = median(ratios);
    state.counters["ratio_max"] = ratios.back();
    // Share of one core when drawn 30 times a second.
    state.counters["core_pct_30fps"] = median(subject_ms) * 30 / 10;
}

#define DRIFT_BENCH(name, scene)                                                      \
    void name##_1x(benchmark::State& s) {                                             \
        measure(s, scene, 1, #name "-1x");                                            \
    }                                                                                 \
    void name##_2x(benchmark::State& s) {                                             \
        measure(s, scene, 2, #name "-2x");                                            \
    }                                                                                 \
    BENCHMARK(name##_1x)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2); \
    BENCHMARK(name##_2x)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

DRIFT_BENCH(empty, empty_scene)
DRIFT_BENCH(drift, drift_scene)
DRIFT_BENCH(drift_paths, drift_paths_scene)
DRIFT_BENCH(backdrop, backdrop_scene)
DRIFT_BENCH(backdrop_veils, backdrop_veils_scene)
DRIFT_BENCH(background, background_scene)
DRIFT_BENCH(background_uncached, background_uncached_scene)

}  // namespace
