// The other elements: SVG icons, images, canvas paths, overlays, animations, shaped text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <map>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_fonts.h"

namespace kit {
namespace {

using namespace std::chrono_literals;
using testing_support::as_bytes;

// Converts an 8-bit RGB triple to the Hsla that elements take, so expected colours go through the
// same conversion as the ones painted.
Hsla rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return to_hsla(rgba8(r, g, b)); }
// Opaque black is the cleared background, so a pixel equal to it means nothing was drawn there.
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// A 24×24 viewBox filled by one white rect; the first test shows an element colour painting in
// place of that white.
const std::string kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="#fff"/></svg>)";

// Resolves only "glyphs/square.svg", to the bytes of kSquare; every other path yields nullopt,
// which is how the tests get a missing asset. The span points into kSquare, so that string must
// outlive the app using it.
AssetSource assets() {
    return [](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
        if (path == "glyphs/square.svg")
            return std::span(reinterpret_cast<const std::uint8_t*>(kSquare.data()), kSquare.size());
        return std::nullopt;
    };
}

TEST(SvgElement, DrawsTheShapeInTheGivenColourAndTurnsAboutItsCentre) {
    App app(assets());
    Harness h(app, [](Window&, App&) -> AnyElement {
        return div().flex_row().gap(px(20)).padding(px(10))
            .child(svg("glyphs/square.svg").size(px(40)).color(rgb(255, 0, 0)))
            .child(svg("glyphs/square.svg").size(px(40)).color(rgb(0, 0, 255)).rotate(static_cast<float>(M_PI / 4)))
            .child(svg("glyphs/missing.svg").size(px(40)).color(rgb(255, 0, 0)))
            .child(div().text_color(rgb(0, 0, 255)).child(svg("glyphs/square.svg").size(px(10))));
    }, {300, 100});
    h.render("svg");
    EXPECT_TRUE(near(h.pixel({12, 12}), kRed));
    // Both samples sit just inside opposite corners of the first box, so the icon fills the whole
    // box and not just its middle.
    EXPECT_TRUE(near(h.pixel({48, 48}), kRed));
    // Turned 45°: the centre is covered, the box's corner is not.
    EXPECT_TRUE(near(h.pixel({90, 30}), kBlue));
    // (72,12) is 18 px left of and 18 px above the centre, so |dx|+|dy| = 36. The turned square
    // covers only |dx|+|dy| ≤ 20√2 ≈ 28.3, so this pixel stays black.
    EXPECT_TRUE(near(h.pixel({72, 12}), kBlack));
    EXPECT_TRUE(near(h.pixel({150, 30}), kBlack)) << "a missing asset draws nothing";
    EXPECT_TRUE(near(h.pixel({195, 15}), kBlue)) << "without a colour it takes the text colour";
}

// Builds a 4×2 picture with the left two columns red and the right two blue, encoded as PNG in
// memory. The split shows where contain and cover place and crop it.
QByteArray two_colour_png() {
    QImage img(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

TEST(ImgElement, FitsContainAndCoverAndSizesFromThePicture) {
    // The static buffers keep the encoded bytes alive for the whole run, whatever from_encoded
    // keeps of them.
    static const QByteArray png = two_colour_png();
    static const QByteArray junk("not a png");
    auto image = Image::from_encoded(as_bytes(png));
    // Undecodable bytes still give an Image object, one that reports itself invalid and has width
    // 0.
    auto broken = Image::from_encoded(as_bytes(junk));
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->height(), 2);
    EXPECT_FALSE(broken->is_valid());
    EXPECT_EQ(broken->width(), 0);

    App app;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        // items_start stops the row from stretching its children to the row's height, so "natural"
        // and "ratio" report sizes taken only from the picture.
        return div().flex_row().items_start()
            .child(img(image).size(px(100)))
            .child(img(image).size(px(100)).fit_cover())
            .child(div().id("natural").child(img(image)))
            .child(div().id("ratio").child(img(image).width(px(40))))
            .child(img(broken).size(px(50)));
    }, {400, 120});
    h.render("img");
    // Contain scales 4×2 into 100×100 as 100×50, centred, which leaves a 25 px black band above
    // and below; (10,10) falls in the top band.
    EXPECT_TRUE(near(h.pixel({10, 10}), kBlack)) << "contain leaves bands";
    EXPECT_TRUE(near(h.pixel({10, 50}), kRed, 8));
    EXPECT_TRUE(near(h.pixel({90, 50}), kBlue, 8));
    // Cover scales to 200×100 and keeps the middle 100 columns. Those are scaled columns 50..150,
    // half red and half blue, so the left edge of the box at x 100 is red and the right edge is
    // blue.
    EXPECT_TRUE(near(h.pixel({110, 10}), kRed, 8)) << "cover fills the box";
    EXPECT_TRUE(near(h.pixel({190, 90}), kBlue, 8));
    // With no size set, the element takes the picture's own 4×2 pixels.
    EXPECT_EQ(h.bounds("natural")->size, (Size{4, 2}));
    // Width 40 with the 2:1 ratio kept gives height 40 / 2 = 20.
    EXPECT_EQ(h.bounds("ratio")->size, (Size{40, 20}));
}

// The prepaint callback gets the canvas bounds and returns a value, here the width. Paint receives
// that value as its second argument.
TEST(CanvasElement, PrepaintFeedsPaintAndPathsFillAndStroke) {
    App app;
    Bounds seen;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().padding(px(10)).child(
            canvas([&](Bounds b, Window&, App&) { seen = b; return b.size.width; },
                   [](Bounds b, float width, Window& w, App&) {
                       Path fill;
                       // Opposite windings overlap; both must be filled.
                       fill.add_triangle(b.origin, {b.left() + width, b.top()}, {b.left(), b.top() + 50});
                       fill.add_triangle({b.left() + 5, b.top() + 5}, {b.left() + 5, b.top() + 40}, {b.left() + 40, b.top() + 5});
                       w.paint_path(fill, to_hsla(rgba8(255, 0, 0)));
                       Path line;
                       line.move_to({b.left(), b.top() + 70});
                       line.line_to({b.right(), b.top() + 70});
                       w.paint_stroke(line, StrokeStyle{4}, to_hsla(rgba8(0, 0, 255)));
                   })
                .width(px(100)).height(px(80)));
    }, {200, 120});
    h.render("canvas");
    // The 10 px padding moves the canvas origin to (10,10); its size is the 100×80 set on it.
    EXPECT_EQ(seen, (Bounds{{10, 10}, {100, 80}}));
    // (20,20) lies inside both triangles, so red there shows the overlap is not cancelled.
    EXPECT_TRUE(near(h.pixel({20, 20}), kRed));
    // At x 100 the first triangle's slanted edge is at y 15, so (100,55) is outside both
    // triangles.
    EXPECT_TRUE(near(h.pixel({100, 55}), kBlack));
    // The stroke runs along y = 10 + 70 = 80 and is 4 px wide, so it covers about y 78..82.
    // (50,80) is on it and (50,85) is below it.
    EXPECT_TRUE(near(h.pixel({50, 80}), kBlue));
    EXPECT_TRUE(near(h.pixel({50, 85}), kBlack));
}

TEST(CanvasElement, PathsAndStrokesTakeTheElementOpacity) {
    App app;
    // This canvas's prepaint returns nothing, so paint takes no middle value. Two triangles tile
    // the 20×20 box, and a 4 px line runs 5 px below its bottom edge.
    auto square = [](Hsla c) {
        return canvas([](Bounds, Window&, App&) {},
                      [c](Bounds b, Window& w, App&) {
                          Path p;
                          p.add_triangle(b.origin, {b.right(), b.top()}, {b.right(), b.bottom()});
                          p.add_triangle(b.origin, {b.right(), b.bottom()}, {b.left(), b.bottom()});
                          w.paint_path(p, c);
                          Path line;
                          line.move_to({b.left(), b.bottom() + 5});
                          line.line_to({b.right(), b.bottom() + 5});
                          w.paint_stroke(line, StrokeStyle{4}, c);
                      })
            .size(px(20));
    };
    Harness h(app,
              [&](Window&, App&) -> AnyElement {
                  // The first square sits at x 10..30 and takes opacity 0.5 from its parent. The
                  // second sits at x 40..60 with its own opacity of 0.25.
                  return div()
                      .flex_row()
                      .gap(px(10))
                      .padding(px(10))
                      .child(div().opacity(0.5f).child(square(white())))
                      .child(square(white()).opacity(0.25f));
              },
              {100, 50});
    h.render("canvas_opacity");
    // White at 0.5 over black gives 128. The stroke sample at y 35 shows strokes are dimmed like
    // fills, and 0.25 gives 64.
    EXPECT_TRUE(near(h.pixel({20, 20}), {128, 128, 128, 255}));
    EXPECT_TRUE(near(h.pixel({20, 35}), {128, 128, 128, 255}));
    EXPECT_TRUE(near(h.pixel({50, 20}), {64, 64, 64, 255}));
}

// The window is 300×200 and each menu is 60×40. block_mouse keeps hover from passing through a
// menu to the blue cover beneath it.
TEST(Overlay, DrawsAboveLaterSiblingsAndSwitchesCornerAtTheWindowEdge) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement {
        auto menu = [](const char* id) {
            return div().id(id).width(px(60)).height(px(40)).bg(to_hsla(rgba8(255, 0, 0))).block_mouse();
        };
        return div().relative().size_full()
            .child(div().absolute().left(px(20)).top(px(20)).child(deferred(anchored().child(menu("down")))))
            // Near the bottom: a menu anchored by its top-left opens upward instead.
            .child(div().absolute().left(px(100)).top(px(180)).child(deferred(anchored().child(menu("up")))))
            .child(div().absolute().left(px(200)).top(px(100)).child(deferred(anchored().anchor(Corner::BottomRight).child(menu("corner")))))
            .child(div().id("cover").absolute().left(px(0)).top(px(0)).size_full().bg(to_hsla(rgba8(0, 0, 255)))
                       .hover([](StyleRefinement& s) { s.bg(to_hsla(rgba8(0, 255, 0))); }));
    }, {300, 200});
    // The mouse is placed before rendering, so this frame's hover state is worked out with the
    // pointer over the "down" menu.
    h.window().set_mouse_position(Point{30, 30});
    h.render("overlay");
    EXPECT_EQ(h.bounds("down")->origin, (Point{20, 20}));
    // Opening downward from y 180 would end at 220, past the 200 px window, so the menu flips up
    // to 180 − 40 = 140.
    EXPECT_EQ(h.bounds("up")->origin, (Point{100, 140}));
    // With BottomRight as the anchor, the menu's bottom-right corner sits at (200,100), so its
    // origin is (200 − 60, 100 − 40).
    EXPECT_EQ(h.bounds("corner")->origin, (Point{140, 60}));
    EXPECT_TRUE(near(h.pixel({30, 30}), kRed)) << "drawn over the later full-window sibling";
    // Hovering the cover would turn it green. (250,10) is outside every menu, so it still shows
    // plain blue.
    EXPECT_TRUE(near(h.pixel({250, 10}), kBlue)) << "the cover is not hovered through the menu";
}

TEST(Overlay, TakesTheOpacityOfWhereItWasDeclared) {
    App app;
    Harness h(app,
              [](Window&, App&) -> AnyElement {
                  auto box = [] { return div().size(px(20)).bg(white()); };
                  return div()
                      .relative()
                      .size_full()
                      .child(div().opacity(0.5f).child(div().opacity(0.5f).child(
                          deferred(anchored().position({10, 10}).child(box())))))
                      .child(div().opacity(0.5f).child(deferred(
                          anchored().position({50, 10}).child(div().opacity(0.5f).child(box())))))
                      .child(deferred(anchored().position({90, 10}).child(box())));
              },
              {120, 40});
    h.render("overlay_opacity");
    EXPECT_TRUE(near(h.pixel({20, 20}), {64, 64, 64, 255}));
    EXPECT_TRUE(near(h.pixel({60, 20}), {64, 64, 64, 255}));
    EXPECT_TRUE(near(h.pixel({100, 20}), {255, 255, 255, 255}));
}

// The app clock is replaced by `now`, so animation progress depends only on the test's own steps.
// `values` records each eased progress the animator receives.
TEST(Animation, ProgressFollowsTheClockAndANewIdStartsOver) {
    App app;
    Instant now{};
    app.set_clock([&] { return now; });
    std::uint64_t generation = 0;
    bool repeating = false;
    std::vector<float> values;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        auto box = div().id("box").size(px(50)).bg(white());
        if (repeating)
            return std::move(box).with_animation("spin", Animation(100ms).repeat(), [&](Div d, float t) {
                values.push_back(t);
                return d;
            });
        // The element id includes `generation`, so increasing it gives a new id and restarts the
        // fade.
        return std::move(box).with_animation(ElementId("fade", generation),
                                             Animation(260ms).with_easing([](float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }),
                                             [&](Div d, float t) {
                                                 values.push_back(t);
                                                 return std::move(d).opacity(t);
                                             });
    }, {100, 100});
    h.render("animation_start");
    // At time zero the eased progress is 0, so opacity 0 leaves the box black.
    EXPECT_TRUE(near(h.pixel({25, 25}), kBlack));
    EXPECT_TRUE(h.window().redraw_pending()) << "a running animation asks for the next frame";
    now += 130ms;
    h.render("animation_middle");
    // 130 ms of 260 ms is a linear 0.5. The easing gives 1 − 0.5³ = 0.875.
    EXPECT_FLOAT_EQ(values.back(), 0.875f);
    now += 200ms;
    h.render();
    // At 330 ms the progress is past the duration and is clamped to exactly 1.
    EXPECT_EQ(values.back(), 1.f);
    now += h.window().frame_interval();  // the frame it asked for comes one refresh later
    // Pumps events until the frame the animation asked for has been taken.
    ASSERT_TRUE(run_until([&] { return !h.window().redraw_pending(); }));
    h.render("animation_end");
    EXPECT_TRUE(near(h.pixel({25, 25}), Pixel{255, 255, 255, 255}));
    EXPECT_FALSE(h.window().redraw_pending()) << "a finished animation asks for nothing";

    ++generation;
    h.render();
    // The same "fade" name with a new generation is a new id, so progress starts again at 0.
    EXPECT_EQ(values.back(), 0.f);

    repeating = true;
    h.render();
    now += 250ms;
    // The repeating animation starts at the render just before. 250 ms of a 100 ms cycle is 2.5
    // cycles, which leaves 0.5.
    h.render();
    EXPECT_NEAR(values.back(), 0.5f, 1e-4);
    // A repeating animation never finishes, so it keeps asking for frames.
    EXPECT_TRUE(h.window().redraw_pending());
}

// The harness records each text and SVG it paints, with its box and final colour; find_painted and
// painted_in query that record.
TEST(Painted, TheHarnessSeesWhatWasPaintedWithItsBoxAndColour) {
    App app(assets());
    ASSERT_TRUE(testing_support::register_test_font(app));
    bool dim = false;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().flex_row().gap(px(10)).padding(px(10)).font_family("DejaVu Sans").text_color(rgb(0, 0, 255))
            .child(div().id("label").when(dim, [](Div& d) { d.opacity(0.5f); }).child("Ready"))
            .child(svg("glyphs/square.svg").size(px(20)).color(rgb(255, 0, 0)))
            .child(div().text_color(Hsla{0, 0, 1, 0}).child("unseen"));
    }, {300, 100});
    h.render();
    const auto label = h.find_painted("Ready");
    ASSERT_TRUE(label);
    // The label div holds only its text, so the painted text's box equals the div's bounds.
    EXPECT_EQ(label->bounds, *h.bounds("label"));
    EXPECT_EQ(label->color, rgb(0, 0, 255));
    EXPECT_EQ(h.painted_in({{0, 0}, {300, 100}}), (std::vector<std::string>{"Ready", "glyphs/square.svg"}))
        << "a transparent text paints nothing";
    EXPECT_EQ(h.find_painted("glyphs/square.svg")->color, rgb(255, 0, 0));

    dim = true;
    h.render();
    // The 0.5 opacity set on the label div is folded into the colour recorded for its text.
    EXPECT_FLOAT_EQ(h.find_painted("Ready")->color.a, 0.5f) << "the opacity it was painted at";
    // The top-left 10×10 is padding, so no recorded paint falls inside it.
    EXPECT_EQ(h.painted_in({{0, 0}, {10, 10}}), std::vector<std::string>{});
}

// Registers the test font before each test. ASSERT in SetUp ends the test at once if that fails.
class Shaping : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing_support::register_test_font(app_)); }
    App app_;
};

TEST_F(Shaping, GlyphsReportTheirXAndTheirByteInTheText) {
    // The string is 7 bytes long, so the glyphs start at bytes 0, 1, 3 and 6.
    const std::string s = "a\xC3\xA9\xE2\x80\xA2" "b";  // a, é (2 bytes), bullet (3 bytes), b
    // One run covers all 7 bytes: a family and weight of 400, a colour, and no underline.
    const TextRun run{s.size(), {"DejaVu Sans", 400}, white(), std::nullopt};
    const ShapedLine line = app_.text_system().shape_line(s, 20, std::span(&run, 1));
    std::vector<std::size_t> indices;
    for (const ShapedGlyph& g : line.glyphs()) indices.push_back(g.index);
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 3, 6}));
    for (std::size_t i = 1; i < line.glyphs().size(); ++i) EXPECT_GT(line.glyphs()[i].x, line.glyphs()[i - 1].x);
    EXPECT_EQ(line.glyphs()[0].x, 0);
    EXPECT_GT(line.width(), line.glyphs().back().x);
    // Byte 2 falls inside é. The expected x is that of the glyph starting at byte 3, the bullet.
    EXPECT_EQ(line.x_for_index(2), line.glyphs()[2].x);
    // The index one past the last byte maps to the full line width.
    EXPECT_EQ(line.x_for_index(7), line.width());
    EXPECT_EQ(line.len(), s.size());
}

// Bytes that are not UTF-8 are drawn as U+FFFD, one for each sequence ICU reads as ill-formed:
// an overlong space is no space, a surrogate no character, a cut character one mark.
TEST_F(Shaping, IllFormedBytesShapeAsReplacementCharacters) {
    // indices holds the expected byte offset of each glyph. drawn_as spells the same text with
    // real U+FFFD characters, to compare widths against.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::size_t> indices;
        std::string drawn_as;
    } cases[] = {
        {"overlong space", "a\xE0\x80\xA0" "b", {0, 1, 2, 3, 4}, "a\uFFFD\uFFFD\uFFFD" "b"},
        {"surrogate", "a\xED\xA0\x80" "b", {0, 1, 2, 3, 4}, "a\uFFFD\uFFFD\uFFFD" "b"},
        {"cut character", "a\xF0\x9F\x98" "b", {0, 1, 4}, "a\uFFFD" "b"},
    };
    const auto shape = [&](const std::string& s) {
        const TextRun run{s.size(), {"DejaVu Sans", 400}, white(), std::nullopt};
        return app_.text_system().shape_line(s, 20, std::span(&run, 1));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapedLine line = shape(c.text);
        std::vector<std::size_t> indices;
        for (const ShapedGlyph& g : line.glyphs()) indices.push_back(g.index);
        EXPECT_EQ(indices, c.indices);
        // Widths are compared rather than offsets, because each U+FFFD in drawn_as takes 3 bytes
        // of its own.
        EXPECT_FLOAT_EQ(line.width(), shape(c.drawn_as).width());
    }
}

TEST_F(Shaping, ALineRunsTheWayItsTextReads) {
    const std::string hebrew = "\xD7\x90\xD7\x91\xD7\x92";  // alef, bet, gimel
    const TextRun run{hebrew.size(), {"DejaVu Sans", 400}, white(), std::nullopt};
    const ShapedLine line = app_.text_system().shape_line(hebrew, 20, std::span(&run, 1));
    ASSERT_EQ(line.glyphs().size(), 3u);
    // The glyphs are listed in text order, but their x values decrease, so the line is laid out
    // right to left.
    EXPECT_GT(line.glyphs()[0].x, line.glyphs()[1].x) << "the first letter stands rightmost";
    EXPECT_GT(line.glyphs()[1].x, line.glyphs()[2].x);
}

// Run lengths are in bytes: the first four (the Ms) are red, the last four (the Ws) are blue and
// underlined.
TEST_F(Shaping, RunsColourTheirSpanAndUnderlineOnePixel) {
    ShapedLine line;
    Harness h(app_, [&](Window&, App& a) -> AnyElement {
        const std::string s = "MMMMWWWW";
        const Font font{"DejaVu Sans", 400};
        const TextRun runs[] = {{4, font, rgb(255, 0, 0), std::nullopt}, {4, font, rgb(0, 0, 255), Underline{}}};
        // The line is shaped during render and stored outside, so the test can read x_for_index(4)
        // afterwards and split the pixels at that x.
        line = a.text_system().shape_line(s, 20, runs);
        return canvas([](Bounds, Window&, App&) {}, [&](Bounds b, Window& w, App&) { line.paint(w, b.origin, 30); })
            .width(px(300)).height(px(30));
    }, {300, 40});
    h.render("shaped_line");
    std::map<std::string, int> seen;
    const float split = line.x_for_index(4);
    int underline_rows = 0;
    for (int y = 0; y < 40; ++y) {
        int blue_in_row = 0;
        for (int x = 0; x < 300; ++x) {
            // Adding 0.5 samples each pixel at its centre.
            const Pixel p = h.pixel({x + 0.5f, y + 0.5f});
            // Pixels are sorted by colour and by which side of the split they fall on; any red to
            // the right or blue to the left means a run coloured the wrong span.
            if (p.r > 200 && p.b < 60) seen[x < split ? "red-left" : "red-right"]++;
            if (p.b > 200 && p.r < 60) {
                seen[x < split ? "blue-left" : "blue-right"]++;
                ++blue_in_row;
            }
        }
        // A row counts as underline when its blue covers over 90% of the blue span. For example,
        // with a width of 200 and a split of 100, that means more than 90 blue pixels. Glyph rows
        // stay below that, so exactly one such row means a 1 px line.
        if (blue_in_row > (line.width() - split) * 0.9) ++underline_rows;
    }
    EXPECT_GT(seen["red-left"], 20);
    EXPECT_GT(seen["blue-right"], 20);
    EXPECT_EQ(seen["red-right"], 0);
    EXPECT_EQ(seen["blue-left"], 0);
    EXPECT_EQ(underline_rows, 1);
}

TEST_F(Shaping, FontRegistrationIsAllOrNone) {
    // A fresh App is used, since the fixture's app already holds the test font.
    App app;
    static const QByteArray junk(64, 'x');
    static const QByteArray mono = [] {
        QFile f("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The first font is read from disk and the second is 64 bytes of junk.
    const std::span<const std::uint8_t> fonts[] = {as_bytes(mono), as_bytes(junk)};
    auto result = app.register_fonts(fonts);
    ASSERT_FALSE(result);
    // The error names which font failed, and its position in the batch.
    EXPECT_NE(result.error().message.find("font 2 of 2"), std::string::npos);
    // No family is left registered, not even the one from the first font.
    EXPECT_TRUE(app.text_system().registered_families().empty());
}

}  // namespace
}  // namespace kit
