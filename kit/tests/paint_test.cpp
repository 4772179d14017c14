// Painting checked by pixel colours at chosen points.
#include <gtest/gtest.h>

#include "kit/harness.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Like the other helper, but the alpha may be set, which the fading gradient uses.
Hsla rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return to_hsla(rgba8(r, g, b, a)); }

// The checks expect black wherever nothing is painted.
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

// `tolerance` is the per-channel difference near() allows; anti-aliased or blended points set a
// wider one.
struct PaintCheck {
    Point at;
    Pixel expect;
    int tolerance = 2;
};

struct PaintCase {
    const char* name;
    std::function<AnyElement()> build;
    std::vector<PaintCheck> checks;
};

// A function-local static, so the table is built once and stays alive while the parameterised
// suite refers to its entries.
const std::vector<PaintCase>& cases() {
    static const std::vector<PaintCase> all = {
        {"solid_background",
         [] {
             // The red box covers 0..50 by 0..40: (49, 39) is its last pixel, while (51, 10) and
             // (10, 41) lie just outside.
             return div().flex_row().child(div().width(px(50)).height(px(40)).bg(rgb(255, 0, 0)));
         },
         {{{10, 10}, kRed}, {{49, 39}, kRed}, {{51, 10}, kBlack}, {{10, 41}, kBlack}}},
        {"rounded_corners_cut",
         [] { return div().size(px(100)).bg(rgb(255, 0, 0)).rounded(px(30)); },
         {{{1, 1}, kBlack}, {{98, 98}, kBlack}, {{50, 50}, kRed}, {{50, 1}, kRed}}},
        {"full_radius_is_a_pill",
         [] { return div().width(px(100)).height(px(20)).bg(rgb(255, 0, 0)).rounded(px(9999)); },
         {{{1, 1}, kBlack}, {{50, 10}, kRed}, {{10, 10}, kRed}}},
        {"border_over_background",
         [] {
             // The 10 px border is painted over the background, so points 5 px in from any side
             // are blue and the centre is red.
             return div().size(px(100)).bg(rgb(255, 0, 0)).border(10).border_color(rgb(0, 0, 255));
         },
         {{{5, 50}, kBlue}, {{95, 50}, kBlue}, {{50, 5}, kBlue}, {{50, 50}, kRed}}},
        {"opacity_multiplies_down",
         [] {
             // Opacities multiply: 0.5 × 0.5 leaves white at a quarter over black, 255 × 0.25 ≈
             // 64.
             return div().size(px(100)).opacity(0.5f).child(
                 div().size_full().opacity(0.5f).bg(white()));
         },
         {{{50, 50}, {64, 64, 64, 255}, 2}}},
        {"overflow_hidden_clips",
         [] {
             // The child spans x 50..250 and is clipped at 100, so x 90 is red and x 110 is black.
             return div().size(px(100)).overflow_hidden().relative()
                 .child(div().absolute().left(px(50)).top(px(0)).width(px(200)).height(px(50)).bg(rgb(255, 0, 0)));
         },
         {{{90, 10}, kRed}, {{110, 10}, kBlack}}},
        {"rounded_clip_cuts_the_content",
         [] {
             return div().size(px(100)).rounded(px(30)).overflow_hidden().child(
                 div().size_full().bg(rgb(255, 0, 0)));
         },
         {{{1, 1}, kBlack},
          {{98, 98}, kBlack},
          {{98, 1}, kBlack},
          {{50, 50}, kRed},
          {{50, 1}, kRed},
          {{1, 50}, kRed}}},
        {"pill_clip_holds_a_sliding_bar",
         [] {
             // The checks expect the huge radius held to half the 20 px height. The bar at x
             // −10..50 then fills the left cap at (5, 10) but not its corner at (1, 2), and x 55
             // is past the bar's end.
             return div()
                 .width(px(200))
                 .height(px(20))
                 .rounded(px(9999))
                 .overflow_hidden()
                 .relative()
                 .child(div().absolute().left(px(-10)).top(px(0)).width(px(60)).height_full().bg(
                     white()));
         },
         {{{1, 2}, kBlack}, {{5, 10}, kWhite}, {{45, 10}, kWhite}, {{55, 10}, kBlack}}},
        {"nested_rounded_clips_intersect",
         [] {
             // The red fill only shows where both rounded boxes overlap. (52, 52) lies outside the
             // inner box's corner arc, (98, 98) outside the outer one's, (40, 40) outside the
             // inner box, and (60, 90) clear of both arcs.
             return div().relative().size(px(100)).rounded(px(30)).overflow_hidden().child(
                 div()
                     .absolute()
                     .left(px(50))
                     .top(px(50))
                     .size(px(100))
                     .rounded(px(30))
                     .overflow_hidden()
                     .child(div().absolute().left(px(-100)).top(px(-100)).size(px(300)).bg(
                         rgb(255, 0, 0))));
         },
         {{{70, 70}, kRed},
          {{60, 90}, kRed},
          {{98, 98}, kBlack},
          {{52, 52}, kBlack},
          {{40, 40}, kBlack}}},
        {"rounded_clip_follows_the_border_inside",
         [] {
             // The clip follows the border's inner edge, a 20 px radius around the centre (30,
             // 30). (12, 12) lies about 25.5 px from that centre: inside the outer arc, outside
             // the clip, so the border shows there.
             return div()
                 .relative()
                 .size(px(100))
                 .rounded(px(30))
                 .border(10)
                 .border_color(rgb(0, 0, 255))
                 .overflow_hidden()
                 .child(
                     div().absolute().left(px(-20)).top(px(-20)).size(px(140)).bg(rgb(255, 0, 0)));
         },
         {{{5, 50}, kBlue},
          {{50, 5}, kBlue},
          {{12, 12}, kBlue},
          {{50, 50}, kRed},
          {{15, 50}, kRed}}},
        {"rounded_clip_keeps_the_opacity",
         [] {
             // Clipping keeps the element's opacity: red at 0.5 over black gives about 128.
             return div().size(px(100)).rounded(px(30)).overflow_hidden().opacity(0.5f).child(
                 div().size_full().bg(rgb(255, 0, 0)));
         },
         {{{50, 50}, {128, 0, 0, 255}}, {{1, 1}, kBlack}}},
        {"radius_without_hidden_overflow_does_not_clip",
         [] {
             // A radius alone clips nothing, so the square child fills the corners.
             return div().size(px(100)).rounded(px(30)).child(div().size_full().bg(rgb(255, 0, 0)));
         },
         {{{1, 1}, kRed}, {{98, 98}, kRed}}},
        {"gradient_towards_right",
         [] {
             // Angle 90 runs left to right, so the sample 0.5 px in is almost pure red, the one
             // 0.5 px from the right almost pure blue, and x 100 an even mix.
             return div().width(px(200)).height(px(20)).bg(linear_gradient(90, {rgb(255, 0, 0), 0}, {rgb(0, 0, 255), 1}));
         },
         {{{0.5f, 10}, {254, 0, 1, 255}, 3},
          {{199.5f, 10}, {1, 0, 254, 255}, 3},
          {{100, 10}, {128, 0, 127, 255}, 3}}},
        {"gradient_towards_top_with_stop",
         [] {
             // Angle 0 runs bottom to top, fading from opaque red at the bottom to transparent at
             // mid-height (y 50). y 75 is halfway through the fade, about 127, and y 40 is past
             // it, black.
             return div().width(px(20)).height(px(100)).bg(linear_gradient(0, {rgb(255, 0, 0), 0}, {rgb(255, 0, 0, 0), 0.5f}));
         },
         {{{10, 99.5f}, {254, 0, 0, 255}, 3}, {{10, 40}, kBlack}, {{10, 75}, {127, 0, 0, 255}, 4}}},
        {"shadow_spreads_and_fades",
         [] {
             // x 20 lies 28 px, over five sigma, beyond the spread edge at 48, so it is black.
             // Inside the box, at (75, 75), the red background hides the shadow.
             return div().padding(px(50)).child(
                 div().size(px(50)).bg(rgb(255, 0, 0)).shadow({{white(), {0, 0}, 10, 2}}));
         },
         // Blur 10 is a Gaussian of sigma 5 about the spread edge at x = 48.
         {{{49, 75}, {148, 148, 148, 255}, 12},
          {{40, 75}, {14, 14, 14, 255}, 8},
          {{20, 75}, kBlack},
          {{75, 75}, kRed}}},
    };
    return all;
}

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class PaintTable : public testing::TestWithParam<PaintCase> {};

// Each case gets its own App and a 300 by 200 harness, and its checks all read the one rendered
// frame.
TEST_P(PaintTable, PixelsAtPoints) {
    const PaintCase& c = GetParam();
    App app;
    Harness h(app, [&c](Window&, App&) { return c.build(); }, {300, 200});
    h.render(std::string("paint_") + c.name);
    for (const PaintCheck& check : c.checks) {
        const Pixel p = h.pixel(check.at);
        EXPECT_TRUE(near(p, check.expect, check.tolerance))
            << "at " << check.at.x << "," << check.at.y << " got " << int(p.r) << "," << int(p.g) << "," << int(p.b)
            << "," << int(p.a);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PaintTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<PaintCase>& i) { return std::string(i.param.name); });

// At scale 2 the image is 200 px wide, but bounds and pixel() stay in layout units: 10.2 falls in
// the box and 9.8 in the padding.
TEST(Paint, DoubleScaleKeepsLayoutAndDoublesPixels) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement {
        return div().padding(px(10)).child(div().id("a").size(px(10)).bg(to_hsla(rgba8(255, 0, 0))));
    }, {100, 100});
    const QImage& img = h.render("paint_scale_2", 2);
    EXPECT_EQ(img.width(), 200);
    EXPECT_EQ(h.bounds("a")->origin.x, 10);
    EXPECT_TRUE(near(h.pixel({10.2f, 10.2f}), kRed));
    EXPECT_TRUE(near(h.pixel({9.8f, 9.8f}), kBlack));
}

// The clipped content's edge is as smooth as the element's own rounded background.
TEST(Paint, RoundedClipEdgeIsAntialiasedLikeARoundedBackground) {
    // The clipping box sits 110 px right of the plain one (100 wide plus the 10 gap), so each
    // sample is compared at the same spot in both corners.
    App app;
    const Hsla red = rgb(255, 0, 0);
    Harness h(app,
              [&](Window&, App&) -> AnyElement {
                  return div()
                      .flex_row()
                      .gap(px(10))
                      .child(div().size(px(100)).rounded(px(30)).bg(red))
                      .child(div().size(px(100)).rounded(px(30)).overflow_hidden().child(
                          div().size_full().bg(red)));
              },
              {300, 120});
    for (const float scale : {1.f, 2.f}) {
        h.render(scale == 1 ? "paint_rounded_clip_edge" : "paint_rounded_clip_edge_2x", scale);
        int partial = 0;
        // Samples every half unit across the 30 by 30 top-left corner. At scale 1 two samples
        // share a pixel; at scale 2 each sample has its own.
        for (float y = 0.25f; y < 30; y += 0.5f) {
            for (float x = 0.25f; x < 30; x += 0.5f) {
                const Pixel background = h.pixel({x, y});
                const Pixel clipped = h.pixel({110 + x, y});
                EXPECT_TRUE(near(background, clipped, 3))
                    << "scale " << scale << " at " << x << "," << y << ": " << int(background.r)
                    << " vs " << int(clipped.r);
                // A red channel strictly between 30 and 225 marks a partly covered edge pixel;
                // more than 40 are required.
                if (clipped.r > 30 && clipped.r < 225) ++partial;
            }
        }
        EXPECT_GT(partial, 40) << "the corner's edge has partly covered pixels";
    }
}

// The blocking box spans x 25..75, overlapping the button's right half.
TEST(Paint, HoverStyleFollowsThePointerAndBlockingHidesWhatIsBeneath) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement {
        return div().relative().size_full()
            .child(div().id("button").size(px(50)).bg(to_hsla(rgba8(255, 0, 0))).hover([](StyleRefinement& s) {
                s.bg(to_hsla(rgba8(0, 0, 255)));
            }))
            .child(div().absolute().left(px(25)).top(px(0)).size(px(50)).block_mouse());
    }, {200, 100});
    h.render();
    EXPECT_TRUE(near(h.pixel({10, 10}), kRed));
    h.window().set_mouse_position(Point{10, 10});
    h.render("paint_hover");
    EXPECT_TRUE(near(h.pixel({10, 10}), kBlue));
    h.window().set_mouse_position(Point{40, 10});  // over the blocking box
    h.render();
    // x 40 is still inside the button, yet the blocking box takes the hover, so the button paints
    // red.
    EXPECT_TRUE(near(h.pixel({10, 10}), kRed));
}

}  // namespace
}  // namespace kit
