// Frames of a window with two text fields (a plain one focused, a masked one), laid out and
// painted offscreen, next to an empty frame of the same window size in the same run; and the
// same frame with each field holding the longest text a paste may bring.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "field/field.h"
#include "kit/kit.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "vorn/embedded.h"

namespace {

using vorn::Field;

// The peer view: an empty div, so its frame shows what a window of the same size costs with
// nothing in it.
struct Empty {
    kit::AnyElement render(kit::Window&, kit::Context<Empty>&) { return kit::div(); }
};

struct Form {
    kit::Entity<Field> username;
    kit::Entity<Field> password;
    kit::AnyElement render(kit::Window&, kit::Context<Form>&) {
        return kit::div()
            .size_full()
            .bg(vorn::theme::palette::window_bg)
            .padding(kit::px(20))
            .flex_col()
            .gap(kit::px(20))
            .child(username)
            .child(password);
    }
};

kit::App& app() {
    // Built on the first call and never freed, so every benchmark shares one App and its fonts.
    static kit::App* a = [] {
        auto* app =
            new kit::App([](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
                // Only the eye glyph is served; every other asset path gets nullopt.
                if (path == "glyphs/eye.svg") return vorn::embedded::glyphs_eye_svg;
                return std::nullopt;
            });
        std::vector<std::span<const std::uint8_t>> fonts;
        for (const auto& f : vorn::theme::builtin_fonts()) fonts.push_back(f.bytes);
        (void)app->register_fonts(fonts);
        return app;
    }();
    return *a;
}

template <class V, class F>
kit::Window& open(F make) {
    kit::WindowOptions o;
    // A hidden 420 × 176 window, the size used for the form and for the empty peer alike.
    o.size = {420, 176};
    o.show = false;
    auto w = app().open_window(o, [&](kit::Window&, kit::App& a) { return a.new_entity<V>(make); });
    return **w;
}

kit::Entity<Field> field(kit::App& a, const char* placeholder, bool masked, std::string text) {
    return a.new_entity<Field>([&](kit::Context<Field>& cx) {
        Field f = Field::make(placeholder, masked, cx);
        f.content = std::make_shared<const std::string>(std::move(text));
        // An empty selection at the end puts the caret after the last byte, 21 for "correct horse
        // battery".
        f.selected_range = {f.content->size(), f.content->size()};
        return f;
    });
}

void form_frame(benchmark::State& state, std::string username, std::string password) {
    kit::Entity<Form> form;
    kit::Window& w = open<Form>([&](kit::Context<Form>& cx) {
        // Keeps the form's entity so its username field can be reached once the window is open.
        form = cx.entity();
        return Form{field(cx, "Username", false, username), field(cx, "Password", true, password)};
    });
    // One frame is drawn before focusing and before the timed loop, so the first frame's work is
    // not timed.
    w.render_to_image();
    // Focuses the plain field, so every timed frame draws it focused and the masked one unfocused.
    w.focus(form.read(app()).username.read(app()).focus_handle);
    for (auto _ : state) benchmark::DoNotOptimize(w.render_to_image());
}

void empty_frame(benchmark::State& state) {
    kit::Window& w = open<Empty>([](kit::Context<Empty>&) { return Empty{}; });
    for (auto _ : state) benchmark::DoNotOptimize(w.render_to_image());
}

void two_fields(benchmark::State& state) {
    form_frame(state, "team.member", "correct horse battery");
}

void two_fields_at_the_paste_limit(benchmark::State& state) {
    // Both fields hold kMaxPasteBytes copies of 'x'.
    const std::string longest(vorn::kMaxPasteBytes, 'x');
    form_frame(state, longest, longest);
}

// Google Benchmark computes these aggregates only when a benchmark is run with repetitions.
double min_of(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double max_of(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(empty_frame)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);
BENCHMARK(two_fields)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);
BENCHMARK(two_fields_at_the_paste_limit)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);

}  // namespace
