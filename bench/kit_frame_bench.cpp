// A frame of the kit at 960 × 600: about 300 elements with 40 text runs and 10 icons, laid out
// and painted, next to an empty frame (clear and present) in the same run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <cstdlib>
#include <string>

#include "kit/kit.h"

namespace {

// The only asset the loader in Fixture serves; every icon in Busy names it as "icon.svg".
const std::string kIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M7 4.5v15l12.5-7.5z" fill="#fff"/></svg>)";

// A view whose whole frame is one empty div, so its timing is the fixed cost of clearing and
// presenting a frame.
struct Empty {
    kit::AnyElement render(kit::Window&, kit::Context<Empty>&) { return kit::div(); }
};

struct Busy {
    kit::AnyElement render(kit::Window&, kit::Context<Busy>&) {
        using namespace kit;
        auto rows = div().flex_col().gap(px(6)).padding(px(16)).size_full().bg(to_hsla(rgba8(14, 17, 23)))
                        .font_family("DejaVu Sans").text_size(15).text_color(white());
        // The caps match what the loops reach: two text cells per row over 20 rows gives exactly
        // 40, and one icon on each even row (0, 2, …, 18) gives exactly 10.
        int texts = 0, icons = 0;
        // 20 rows of a row box, 12 cells and the row's own children: about 300 elements.
        for (int r = 0; r < 20; ++r) {
            auto row = div().flex_row().items_center().gap(px(4)).height(px(22)).padding_x(px(6)).rounded(px(4))
                           .bg(to_hsla(rgba8(255, 255, 255, 20)));
            for (int c = 0; c < 12; ++c) {
                auto cell = div().flex_1().height_full().rounded(px(3)).border(1)
                                .border_color(to_hsla(rgba8(255, 255, 255, 36)));
                if (c == 0 && texts < 40) {
                    cell = std::move(cell).child("Row " + std::to_string(r) + " label");
                    ++texts;
                } else if (c == 1 && texts < 40) {
                    cell = std::move(cell).child("value " + std::to_string(r * 7));
                    ++texts;
                } else if (c == 2 && icons < 10 && r % 2 == 0) {
                    cell = std::move(cell).child(svg("icon.svg").size(px(16)).color(white()));
                    ++icons;
                } else {
                    // Filler cells get alpha 20 + c × 10, so 40 at c = 2 up to 130 at c = 11, all
                    // within a byte.
                    cell = std::move(cell).bg(to_hsla(rgba8(94, 200, 255, static_cast<std::uint8_t>(20 + c * 10))));
                }
                row = std::move(row).child(std::move(cell));
            }
            rows = std::move(rows).child(std::move(row));
        }
        return rows;
    }
};

struct Fixture {
    Fixture()
        : app([](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
              if (path == "icon.svg") return std::span(reinterpret_cast<const std::uint8_t*>(kIcon.data()), kIcon.size());
              return std::nullopt;
          }) {
        // If the font file can't be opened, font stays empty and a zero-length span is passed on;
        // the registration's result is discarded either way.
        QFile f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (f.open(QIODevice::ReadOnly)) font = f.readAll();
        const std::span<const std::uint8_t> fonts[] = {
            {reinterpret_cast<const std::uint8_t*>(font.constData()), static_cast<std::size_t>(font.size())}};
        (void)app.register_fonts(fonts);
    }
    template <class V>
    kit::Window& open() {
        kit::WindowOptions o;
        o.size = {960, 600};
        o.show = false;
        auto w = app.open_window(o, [](kit::Window&, kit::App& a) { return a.new_entity<V>([](kit::Context<V>&) { return V{}; }); });
        return **w;
    }
    QByteArray font;
    kit::App app;
};

Fixture& fixture() {
    // A function-local static, built on the first call, so both benchmarks share one App and one
    // font load.
    static Fixture f;
    return f;
}

void empty_frame(benchmark::State& state) {
    kit::Window& w = fixture().open<Empty>();
    for (auto _ : state) benchmark::DoNotOptimize(w.render_to_image());
}

void full_frame(benchmark::State& state) {
    kit::Window& w = fixture().open<Busy>();
    // Keep one frame to look at.
    if (const char* out = std::getenv("KIT_BENCH_FRAME")) w.render_to_image().save(out);
    for (auto _ : state) benchmark::DoNotOptimize(w.render_to_image());
}

// Both results are reported in microseconds.
BENCHMARK(empty_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(full_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
