// Straight strokes snapped to the device pixel grid: whole rows or columns at full colour, at
// 1x and 2x, wherever the line was asked for; other strokes drawn as they are.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "kit/harness.h"
#include "kit/kit.h"

namespace kit {
namespace {

// A 40 × 40 window painting `path` in white on black.
QImage draw(const Path& path, StrokeStyle stroke, float scale, const std::string& name) {
    App app;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return canvas([](Bounds, Window&, App&) {},
                      [&](Bounds, Window& w, App&) { w.paint_stroke(path, stroke, white()); })
            .size(px(40));
    }, {40, 40});
    return h.render(name, scale).copy();
}

int brightness(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

TEST(PixelSnap, StraightLinesFillWholeDevicePixels) {
    struct Case {
        const char* name;
        Point from, to;
        float width;
        float scale;
        std::set<int> across;  // device rows (of a horizontal line) or columns (of a vertical one)
        int along_from, along_to;  // device columns or rows, [from, to)
    };
    const std::vector<Case> cases{
        {"on_the_line", {5, 20}, {35, 20}, 1.2f, 1, {20}, 5, 35},
        {"on_the_line_2x", {5, 20}, {35, 20}, 1.2f, 2, {39, 40}, 10, 70},
        {"off_the_grid", {5.4f, 20.3f}, {34.6f, 20.3f}, 1.2f, 1, {20}, 5, 35},
        {"off_the_grid_2x", {5.4f, 20.3f}, {34.6f, 20.3f}, 1.2f, 2, {40, 41}, 11, 69},
        {"vertical", {10.3f, 5}, {10.3f, 35}, 1.2f, 1, {10}, 5, 35},
        {"vertical_2x", {10.3f, 5}, {10.3f, 35}, 1.2f, 2, {20, 21}, 10, 70},
        {"wider", {5, 20}, {35, 20}, 2.6f, 1, {19, 20, 21}, 5, 35},
        {"wider_2x", {5, 20}, {35, 20}, 2.6f, 2, {38, 39, 40, 41, 42}, 10, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path line;
        line.move_to(c.from);
        line.line_to(c.to);
        const QImage image =
            draw(line, {.width = c.width, .snap_to_pixels = true}, c.scale, std::string("snap_") + c.name);
        const bool horizontal = c.from.y == c.to.y;
        // (along, across) to an image pixel.
        const auto at = [&](int along, int across) {
            return horizontal ? brightness(image, along, across) : brightness(image, across, along);
        };
        const int extent = horizontal ? image.height() : image.width();
        for (int along = c.along_from; along < c.along_to; ++along) {
            for (int across = 0; across < extent; ++across) {
                if (c.across.contains(across))
                    EXPECT_GE(at(along, across), 250) << along << ", " << across;
                else
                    EXPECT_EQ(at(along, across), 0) << along << ", " << across;
            }
        }
        for (int across : c.across) {
            EXPECT_EQ(at(c.along_from - 1, across), 0) << "the line ends where it was asked to";
            EXPECT_EQ(at(c.along_to, across), 0) << "the line ends where it was asked to";
        }
    }
}

// A corner of a horizontal and a vertical segment keeps its join; both arms land on the grid.
TEST(PixelSnap, ACornerKeepsBothArmsOnTheGrid) {
    Path corner;
    corner.move_to({5, 10.2f});
    corner.line_to({30.2f, 10.2f});
    corner.line_to({30.2f, 35});
    const QImage image = draw(corner, {.width = 1.2f, .snap_to_pixels = true}, 1, "snap_corner");
    for (int x = 5; x < 31; ++x) EXPECT_GE(brightness(image, x, 10), 250) << x;
    for (int y = 10; y < 35; ++y) EXPECT_GE(brightness(image, 30, y), 250) << y;
    EXPECT_EQ(brightness(image, 15, 9), 0);
    EXPECT_EQ(brightness(image, 15, 11), 0);
    EXPECT_EQ(brightness(image, 29, 20), 0);
    EXPECT_EQ(brightness(image, 31, 20), 0);
}

// A path with a slanted segment is drawn just as without snapping; so is any path by default,
// where a 1.2 px line between rows lights two of them partly.
TEST(PixelSnap, OnlyStraightPathsAreSnappedAndOnlyWhenAsked) {
    Path cross;
    cross.move_to({5, 5});
    cross.line_to({35, 35});
    cross.move_to({35, 5});
    cross.line_to({5, 35});
    for (float scale : {1.f, 2.f}) {
        EXPECT_EQ(draw(cross, {.width = 1.2f, .snap_to_pixels = true}, scale, "snap_cross"),
                  draw(cross, {.width = 1.2f}, scale, "cross"));
    }
    Path line;
    line.move_to({5, 20});
    line.line_to({35, 20});
    const QImage plain = draw(line, {.width = 1.2f}, 1, "unsnapped_line");
    EXPECT_GT(brightness(plain, 20, 19), 60);
    EXPECT_LT(brightness(plain, 20, 19), 250);
    EXPECT_GT(brightness(plain, 20, 20), 60);
    EXPECT_LT(brightness(plain, 20, 20), 250);
}

}  // namespace
}  // namespace kit
