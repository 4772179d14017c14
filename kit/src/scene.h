// What a frame paints, kept as a list of drawing operations: each names the area it may touch
// and carries a key that two operations share only when they paint the same pixels there. Two
// frames' lists compared give the area that changed, and the new list painted again inside
// that area alone gives the same pixels as painting all of it.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace kit {

// The hints every surface of the kit is painted with.
inline constexpr QPainter::RenderHints kit_render_hints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

struct DrawOp {
    // Whole logical pixels that hold every pixel the operation may change, its clip applied.
    QRect area;
    std::uint64_t key = 0;
    // The content mask, when the operation is clipped more narrowly than its surface.
    std::optional<QRectF> clip;
    float opacity = 1;
    // Painted whole or not at all: a picture sampled between pixels (turned, or on a fraction
    // of a pixel) comes out a level apart where a clip cuts a row of it short, and text whose
    // glyphs overlap comes out otherwise under a clip.
    bool whole = false;
    // Where the operation paints every pixel opaque, hiding all that was painted before.
    QRect covers;
    std::function<void(QPainter&)> draw;
};

using Scene = std::vector<DrawOp>;

// Where `after` may paint other pixels than `before`: the areas of the operations in which the
// two lists differ, of both.
std::vector<QRect> scene_damage(const Scene& before, const Scene& after);

// Rectangles inside `bounds`, apart from one another, that hold all of `damage`, and hold each
// operation of `scene` to be painted whole inside one of them or not at all. Each is painted
// on its own, so a few of them cost less than many small ones.
std::vector<QRect> repaint_rects(const std::vector<QRect>& damage, const Scene& scene, QRect bounds);

// Paints the operations with the kit's hints, each under its clip and opacity. With rectangles
// (apart from one another), paints only inside them, one after the other, beginning each with
// the last operation that covers it. Leaves the painter unclipped, at opacity 1.
void paint_scene(QPainter& painter, const Scene& scene, const std::vector<QRect>* rects = nullptr);

// Paints `scene` (see paint_scene) onto `device`, an image, from a thread of Qt's global pool
// while this thread waits. Qt's raster engine cuts every blend of more than about a hundred
// rows into pieces for that pool and waits for each, unless it runs on one of the pool's own
// threads: painting there keeps each blend whole, at one hand-off a frame instead of dozens.
void paint_scene_on(QPaintDevice& device, const Scene& scene, const std::vector<QRect>* rects = nullptr);

// Keys are built by mixing in every value that decides the pixels.
inline std::uint64_t key_mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0x100000001b3ull;
}
template <class T>
std::uint64_t key_mix(std::uint64_t h, T v) {
    if constexpr (std::is_floating_point_v<T>) {
        const double d = v;
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return key_mix(h, bits);
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        return key_mix(h, static_cast<std::uint64_t>(v));
    }
}
template <class... T>
std::uint64_t key_of(std::uint64_t seed, T... values) {
    ((seed = key_mix(seed, values)), ...);
    return seed;
}

}  // namespace kit
