// Repainting only what changed: a frame painted over the last one, only where the two differ,
// shows what painting it whole shows, and the area painted is the area that changed.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_fonts.h"

namespace kit {
namespace {

Hsla rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return to_hsla(rgba8(r, g, b, a));
}

// The largest difference of any channel between two images of one size.
int max_difference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
    return worst;
}

float area_of(const std::vector<Bounds>& rects) {
    float sum = 0;
    for (const Bounds& r : rects) sum += r.size.width * r.size.height;
    return sum;
}

bool inside(const std::vector<Bounds>& rects, Bounds outer) {
    return std::all_of(rects.begin(), rects.end(), [&](const Bounds& r) { return outer.intersect(r) == r; });
}

// Every kind of drawing the kit does, changing from frame to frame in the ways a screen changes:
// things moving by fractions of a pixel, turning, fading, appearing in the middle of the tree,
// texts changing, content moving inside a clip and inside rounded corners.
AnyElement busy_scene(int step, const Picture& arrow) {
    const float t = static_cast<float>(step);
    Div root = div().size_full().relative().font_family("DejaVu Sans").text_color(rgb(240, 240, 240));
    root.bg(linear_gradient(135, {rgb(20, 30, 60), 0}, {rgb(90, 30, 40), 1}));
    root.child(div().absolute().left(px(8)).top(px(6)).child("Static text"));
    // A mark over a letter reaches past its line's box.
    root.child(div().absolute().left(px(8)).top(px(100)).text_size(14).line_height(line_height_px(6)).child(step % 3 ? "\u00C5x" : "\u00C2y"));
    // The same content under a clip that grows, as a progress bar's fill does.
    root.child(div()
                   .absolute()
                   .left(px(150))
                   .top(px(40))
                   .width(px(3 + 2.5f * t))
                   .height(px(10))
                   .overflow_hidden()
                   .child(div().absolute().left(px(0)).top(px(0)).width(px(45)).height(px(10)).rounded(px(5)).bg(rgb(250, 250, 250))));
    root.child(div().absolute().left(px(12 + 7.3f * t)).top(px(30)).size(px(24)).rounded(px(7)).bg(rgb(250, 200, 60)));
    if (step % 2 == 1)
        root.child(div().absolute().left(px(70)).top(px(60)).size(px(30)).bg(rgb(60, 200, 120, 160)));
    root.child(canvas([](Bounds, Window&, App&) {},
                      [&arrow, t](Bounds, Window& w, App&) {
                          w.paint_picture(arrow, Transform::translation({-10, -10})
                                                     .then(Transform::rotation(0.37f * t))
                                                     .then(Transform::translation({150 - 3.1f * t, 70})));
                          // Standing still, turned and on a fraction of a pixel, where the
                          // moving box passes over a part of each.
                          w.paint_picture(arrow, Transform::rotation(0.5f).then(Transform::translation({60, 22})));
                          w.paint_picture(arrow, Point{100.4f, 31.3f});
                      })
                   .absolute()
                   .size_full());
    root.child(div()
                   .absolute()
                   .left(px(20))
                   .top(px(80))
                   .size(px(60))
                   .opacity(step % 3 == 0 ? 1.f : 0.55f)
                   .bg(rgb(200, 80, 200))
                   .child(std::to_string(step / 4)));
    root.child(div()
                   .absolute()
                   .left(px(110.5f))
                   .top(px(12))
                   .width(px(70))
                   .height(px(20))
                   .overflow_hidden()
                   .child(div().absolute().left(px(-20 + 9.7f * t)).top(px(3)).size(px(30)).bg(rgb(255, 255, 255))));
    root.child(div()
                   .absolute()
                   .left(px(120))
                   .top(px(100))
                   .width(px(70))
                   .height(px(12))
                   .rounded(px(9999))
                   .bg(rgb(255, 255, 255, 40))
                   .overflow_hidden()
                   .child(div().absolute().left(px(-30 + 11.3f * t)).top(px(0)).width(px(28)).height(px(12)).rounded(px(9999)).bg(rgb(255, 255, 255))));
    return root;
}

TEST(Damage, PaintingOnlyWhatChangedShowsWhatPaintingAllShows) {
    App app;
    ASSERT_TRUE(testing_support::register_test_font(app));
    int step = 0;
    Picture arrow;
    Harness h(
        app,
        [&](Window& w, App&) -> AnyElement {
            // At twice the surface's resolution, as a picture that is turned is kept.
            if (arrow.empty() || arrow.scale() != 2 * w.paint_scale())
                arrow = w.record_picture({20, 20}, 2 * w.paint_scale(), [&] {
                    w.paint_quad({{2, 8}, {16, 4}}, Corners<float>::all(2), solid(rgb(120, 220, 255)));
                    w.paint_quad({{12, 4}, {6, 12}}, {}, solid(rgb(255, 120, 90)));
                });
            return busy_scene(step, arrow);
        },
        {200, 120});
    for (const float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        QImage kept;
        for (step = 0; step < 16; ++step) {
            SCOPED_TRACE(step);
            h.window().render_changes_into(kept, scale);
            const QImage whole = h.window().render_to_image(scale);
            ASSERT_EQ(max_difference(kept, whole), 0);
        }
    }
}

// The window's scale changes (it moved to another screen, or its screen's scale was set anew):
// the surface is made anew at the new scale, and the next frame, however little it changed, is
// painted whole.
TEST(Damage, AFrameAtAnotherScaleIsPaintedWhole) {
    App app;
    int step = 0;
    Harness h(
        app,
        [&](Window&, App&) -> AnyElement {
            return div()
                .size_full()
                .relative()
                .bg(rgb(10, 20, 30))
                .child(div().absolute().left(px(10 + 4 * step)).top(px(10)).size(px(20)).rounded(px(4)).bg(rgb(250, 200, 60)))
                .child(div().absolute().left(px(120)).top(px(40)).size(px(50)).bg(rgb(60, 200, 120)));
        },
        {200, 100});
    for (const float scale : {1.f, 2.f, 1.f}) {
        SCOPED_TRACE(scale);
        ++step;
        const QImage& kept = h.render("scale-changed-step-" + std::to_string(step), scale);
        ASSERT_EQ(max_difference(kept, h.window().render_to_image(scale)), 0);
    }
}

// Two frames unlike each other in more operations than are matched one by one: every changed
// operation's area is painted again, where it was and where it now is.
TEST(Damage, AFrameChangedInThousandsOfPlacesIsPaintedWhereverItChanged) {
    App app;
    int step = 0;
    Harness h(
        app,
        [&](Window&, App&) -> AnyElement {
            Div root = div().size_full().relative().bg(rgb(10, 20, 30));
            for (int y = 0; y < 33; ++y)
                for (int x = 0; x < 50; ++x)
                    root.child(div().absolute().left(px(6 * x + 3 * step)).top(px(6 * y)).size(px(2)).bg(rgb(255, 40 * (x % 6), 200)));
            return root;
        },
        {300, 200});
    for (step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const QImage& kept = h.render("thousands-of-squares-moved-" + std::to_string(step));
        ASSERT_EQ(max_difference(kept, h.window().render_to_image()), 0);
    }
}

TEST(Damage, OnlyTheAreaThatChangedIsPaintedAgain) {
    App app;
    float left = 10;
    bool hovered_look = false;
    Harness h(
        app,
        [&](Window&, App&) -> AnyElement {
            Div root = div().size_full().relative().bg(rgb(10, 20, 30));
            root.child(div().absolute().left(px(left)).top(px(10)).size(px(20)).rounded(px(4)).bg(rgb(255, 255, 255)));
            if (hovered_look) root.child(div().absolute().left(px(100)).top(px(60)).size(px(30)).bg(rgb(255, 0, 0)));
            root.child(div().absolute().left(px(150)).top(px(10)).size(px(40)).bg(rgb(0, 0, 255)));
            return root;
        },
        {200, 100});
    QImage kept;
    EXPECT_EQ(area_of(h.window().render_changes_into(kept)), 200 * 100) << "the first frame paints all";
    EXPECT_TRUE(h.window().render_changes_into(kept).empty()) << "a frame like the last paints nothing";

    left = 13.5f;
    const std::vector<Bounds> moved = h.window().render_changes_into(kept);
    EXPECT_FALSE(moved.empty());
    EXPECT_TRUE(inside(moved, {{8, 8}, {28, 24}})) << "the box's old and new place, and a pixel around";

    hovered_look = true;
    const std::vector<Bounds> added = h.window().render_changes_into(kept);
    EXPECT_TRUE(inside(added, {{98, 58}, {34, 34}})) << "an element added before others costs its own area";
    hovered_look = false;
    EXPECT_TRUE(inside(h.window().render_changes_into(kept), {{98, 58}, {34, 34}}));

    EXPECT_EQ(area_of(h.window().render_changes_into(kept, 2)), 200 * 100) << "a new scale paints all";
    QImage other;
    EXPECT_EQ(area_of(h.window().render_changes_into(other, 2)), 200 * 100) << "so does another image";
}

}  // namespace
}  // namespace kit
