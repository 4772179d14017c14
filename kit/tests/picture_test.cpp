// Pictures: recorded with the window's primitives, drawn in place and under transforms; cached
// elements; opaque images copied rather than blended.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <numbers>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_fonts.h"

namespace kit {
namespace {

using testing_support::as_bytes;

Hsla rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return to_hsla(rgba8(r, g, b, a));
}
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

TEST(Transform, AppliesInTheOrderComposed) {
    const Transform turn = Transform::rotation(std::numbers::pi_v<float> / 2);
    const Transform move = Transform::translation({10, 0});
    struct Case {
        Transform t;
        Point in, out;
    };
    const Case cases[] = {
        {turn, {1, 0}, {0, 1}},  // clockwise on screen
        {move.then(turn), {0, 0}, {0, 10}},
        {turn.then(move), {0, 0}, {10, 0}},
        {Transform::scaling(2, 3).then(move), {1, 1}, {12, 3}},
    };
    for (const Case& c : cases) {
        const Point p = c.t.apply(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f);
        EXPECT_NEAR(p.y, c.out.y, 1e-5f);
    }
}

// A 20 × 10 picture, red on the left half and blue on the right, drawn in place, turned a
// quarter about its centre, and doubled.
TEST(Picture, IsDrawnInPlaceAndUnderATransform) {
    App app;
    Picture picture;
    int recorded = 0;
    Harness h(
        app,
        [&](Window&, App&) -> AnyElement {
            return canvas([](Bounds, Window&, App&) {},
                          [&](Bounds, Window& w, App&) {
                              if (picture.empty() || picture.scale() != w.paint_scale()) {
                                  ++recorded;
                                  picture = w.record_picture({20, 10}, w.paint_scale(), [&] {
                                      w.paint_quad({{0, 0}, {10, 10}}, {}, solid(rgb(255, 0, 0)));
                                      w.paint_quad({{10, 0}, {10, 10}}, {}, solid(rgb(0, 0, 255)));
                                  });
                              }
                              w.paint_picture(picture, Point{10, 10});
                              w.paint_picture(
                                  picture,
                                  Transform::translation({-10, -5})
                                      .then(Transform::rotation(std::numbers::pi_v<float> / 2))
                                      .then(Transform::translation({60, 20})));
                              w.paint_picture(picture, Transform::scaling(2, 2).then(
                                                           Transform::translation({80, 10})));
                          })
                .size_full();
        },
        {140, 50});
    for (const float scale : {1.f, 2.f}) {
        h.render(scale == 1 ? "picture" : "picture_2x", scale);
        h.render({}, scale);
        SCOPED_TRACE(scale);
        EXPECT_EQ(recorded, scale == 1 ? 1 : 2) << "recorded once per scale";
        EXPECT_EQ(picture.size(), (Size{20, 10}));
        const struct {
            Point at;
            Pixel colour;
        } probes[] = {
            {{12, 15}, kRed}, {{28, 15}, kBlue},  {{32, 15}, kBlack},  // in place
            {{60, 13}, kRed}, {{60, 27}, kBlue},  {{50, 20}, kBlack},  // turned: left half on top
            {{85, 20}, kRed}, {{115, 20}, kBlue}, {{85, 35}, kBlack},  // doubled
        };
        for (const auto& p : probes)
            EXPECT_TRUE(near(h.pixel(p.at), p.colour, 4)) << p.at.x << "," << p.at.y;
    }
}

TEST(Picture, SizeIsRoundedUpToWholeDevicePixels) {
    App app;
    Picture picture;
    Harness h(app,
              [&](Window&, App&) -> AnyElement {
                  return canvas([](Bounds, Window&, App&) {},
                                [&](Bounds, Window& w, App&) {
                                    picture = w.record_picture({10.3f, 5}, 2, [] {});
                                })
                      .size_full();
              },
              {20, 20});
    h.render();
    EXPECT_EQ(picture.size(), (Size{10.5f, 5}));
    EXPECT_FLOAT_EQ(picture.scale(), 2);
}

// A gradient whose paint step counts its calls, cached, beside the same gradient drawn as usual.
TEST(Cached, PaintsItsChildOnceWhileShownAtOneSizeAndLooksTheSame) {
    App app;
    int painted = 0;
    bool show = true;
    float width = 100;
    float opacity = 1;
    const auto gradient = [] {
        return div().size_full().bg(
            linear_gradient(90, {rgb(7, 8, 12, 219), 0}, {rgb(7, 8, 12, 0), 0.62f}));
    };
    Harness h(
        app,
        [&](Window&, App&) -> AnyElement {
            auto counted =
                canvas([](Bounds, Window&, App&) {}, [&](Bounds, Window&, App&) { ++painted; });
            return div()
                .size_full()
                .bg(rgb(200, 100, 50))
                .flex_row()
                .child(div().width(px(width)).height_full().child(gradient()))
                .child(div().width(px(width)).height_full().opacity(opacity).child(
                    show ? AnyElement(cached(
                               "veil",
                               div().size_full().child(gradient()).child(counted.size(px(1)))))
                         : AnyElement()));
        },
        {200, 40});
    const auto same_as_uncached = [&] {
        for (float x = 0.5f; x < width; x += 7)
            for (float y : {0.5f, 20.f, 39.5f})
                ASSERT_TRUE(near(h.pixel({x, y}), h.pixel({width + x, y}), 0)) << x << "," << y;
    };
    h.render("cached");
    h.render();
    h.render();
    EXPECT_EQ(painted, 1);
    same_as_uncached();

    width = 90;
    h.render();
    EXPECT_EQ(painted, 2) << "a new size draws again";
    same_as_uncached();
    h.render({}, 2);
    EXPECT_EQ(painted, 3) << "a new scale draws again";
    h.render({}, 2);
    EXPECT_EQ(painted, 3);

    show = false;
    h.render({}, 2);
    show = true;
    h.render({}, 2);
    EXPECT_EQ(painted, 4) << "a frame without it lets the picture go";

    opacity = 0.5f;
    h.render("cached_faded", 2);
    EXPECT_EQ(painted, 4) << "the opacity of the place applies to the kept picture";
    // Half of the way from the ground to the veil drawn in full beside it.
    const Pixel ground{200, 100, 50, 255}, full = h.pixel({0.5f, 20});
    const auto half = [](std::uint8_t g, std::uint8_t v) { return std::uint8_t((g + v + 1) / 2); };
    EXPECT_TRUE(near(h.pixel({width + 0.5f, 20}), {half(ground.r, full.r), half(ground.g, full.g),
                                                   half(ground.b, full.b), 255}));
}

QByteArray png_of(QImage::Format format, QRgb colour) {
    QImage img(2, 2, format);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// An opaque picture is copied; what has any transparency, or is drawn faded, still blends.
TEST(ImgElement, OpaquePicturesAreCopiedAndTheOthersBlend) {
    static const QByteArray opaque_rgba = png_of(QImage::Format_ARGB32, qRgba(0, 0, 255, 255));
    static const QByteArray opaque_rgb = png_of(QImage::Format_RGB32, qRgb(0, 0, 255));
    static const QByteArray half = png_of(QImage::Format_ARGB32, qRgba(0, 0, 255, 128));
    auto a = Image::from_encoded(as_bytes(opaque_rgba));
    auto b = Image::from_encoded(as_bytes(opaque_rgb));
    auto c = Image::from_encoded(as_bytes(half));
    App app;
    Harness h(app,
              [&](Window&, App&) -> AnyElement {
                  return div()
                      .size_full()
                      .bg(rgb(255, 0, 0))
                      .flex_row()
                      .child(img(a).size(px(20)))
                      .child(img(b).size(px(20)))
                      .child(img(c).size(px(20)))
                      .child(img(a).size(px(20)).opacity(0.5f));
              },
              {80, 20});
    h.render("img_opaque_and_not");
    EXPECT_TRUE(near(h.pixel({10, 10}), kBlue));
    EXPECT_TRUE(near(h.pixel({30, 10}), kBlue));
    EXPECT_TRUE(near(h.pixel({50, 10}), {127, 0, 128, 255}));
    EXPECT_TRUE(near(h.pixel({70, 10}), {127, 0, 128, 255}));
    EXPECT_TRUE(near(h.pixel({75, 19.5f}), {127, 0, 128, 255})) << "not blended with black";
    (void)kRed;
}

}  // namespace
}  // namespace kit
