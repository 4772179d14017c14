// The drawing from tile pictures against the one-path-per-colour drawing it stands in for: the
// same sprites in the same places and colours, differing only along edges, where the pictures
// are resampled under each sprite's turn and where the paths paint a layer's colours in their
// own order rather than sprite by sprite.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drift/paint.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "theme/canvas.h"
#include "theme/palette.h"

namespace vorn {
namespace {

int channel_difference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q))});
}

struct Difference {
    double mean = 0;         // mean channel difference over the sprites' pixels
    double over_16 = 0;      // share of the sprites' pixels differing by more than 16
    double max_blurred = 0;  // largest difference after averaging both over 3 × 3 pixels
};

Difference compare(const QImage& fast_image, const QImage& paths_image, QRgb ground) {
    const QImage fast = fast_image.convertToFormat(QImage::Format_RGB32);
    const QImage paths = paths_image.convertToFormat(QImage::Format_RGB32);
    const auto at = [](const QImage& image, int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    };
    Difference d;
    std::int64_t sum = 0, over = 0, sprite = 0;
    // An edge moved by a fraction of a pixel, or a little softer, averages out over 3 × 3.
    const auto average = [&](const QImage& image, int x, int y, int shift) {
        int total = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) total += (at(image, x + dx, y + dy) >> shift) & 0xff;
        return total / 9.0;
    };
    for (int y = 0; y < fast.height(); ++y) {
        for (int x = 0; x < fast.width(); ++x) {
            const QRgb a = at(fast, x, y), b = at(paths, x, y);
            if (channel_difference(a, ground) == 0 && channel_difference(b, ground) == 0) continue;
            ++sprite;
            const int diff = channel_difference(a, b);
            sum += diff;
            if (diff <= 16) continue;
            ++over;
            if (x == 0 || y == 0 || x + 1 == fast.width() || y + 1 == fast.height()) continue;
            for (int shift : {0, 8, 16})
                d.max_blurred = std::max(d.max_blurred, std::abs(average(fast, x, y, shift) -
                                                                 average(paths, x, y, shift)));
        }
    }
    d.mean = sprite ? double(sum) / double(sprite) : 0;
    d.over_16 = sprite ? double(over) / double(sprite) : 0;
    return d;
}

TEST(DriftPictures, MatchThePathDrawingAtSeveralClockReadings) {
    kit::App app;
    bool paths = false;
    float time = 0;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .bg(theme::palette::window_bg)
            .child(
                kit::canvas(theme::empty_prepaint, [&](kit::Bounds b, kit::Window& w, kit::App&) {
                    if (paths)
                        paint_drift_paths(time, b, w);
                    else
                        paint_drift(time, b, w);
                }).size_full());
    });
    const QRgb ground = qRgb(14, 17, 23);
    for (float scale : {1.f, 2.f}) {
        for (float t : {0.f, 61.25f, 1234.5f}) {
            time = t;
            paths = true;
            const QImage reference = harness.render({}, scale).copy();
            paths = false;
            const std::string name = "drift-pictures-" + std::to_string(int(scale)) + "x-at-" +
                                     std::to_string(int(t * 100)) + "cs";
            // One frame of each scale to look at.
            const QImage fast = harness.render(t == 61.25f ? name : "", scale).copy();
            const Difference d = compare(fast, reference, ground);
            std::printf("scale %g, time %g s: mean %.2f, over 16 %.2f %%, 3 x 3 max %.1f\n", scale,
                        t, d.mean, 100 * d.over_16, d.max_blurred);
            SCOPED_TRACE(name);
            // Measured: mean 3.4–3.6 at 1×, 2.1–2.3 at 2×; 6.3–6.5 % and 3.5–3.6 % of the
            // sprites' pixels over 16; at most 26–37 and 36–52 after averaging.
            EXPECT_LT(d.mean, 5);
            EXPECT_LT(d.over_16, 0.10);
            EXPECT_LT(d.max_blurred, 80);
        }
    }
}

}  // namespace
}  // namespace vorn
