// The window frame drawn headless and probed: where the strip and the buttons lie, what the
// platform's decorations and controls change, the buttons' glyphs and hover colours, and the
// per-frame redraw while an install runs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "views_app.h"
#include "views/window_button.h"

namespace vorn::views {
namespace {

using testing::FrameRig;
namespace screen = launcher::screen;
namespace game_state = launcher::game_state;

kit::Bounds box(float x, float y, float w, float h) {
    return {{x, y}, {w, h}};
}

void expect_bounds(const std::optional<kit::Bounds>& got, kit::Bounds want, const char* what) {
    ASSERT_TRUE(got) << what << " is not drawn";
    EXPECT_EQ(got->origin.x, want.origin.x) << what;
    EXPECT_EQ(got->origin.y, want.origin.y) << what;
    EXPECT_EQ(got->size.width, want.size.width) << what;
    EXPECT_EQ(got->size.height, want.size.height) << what;
}

launcher::Screen busy_home(kit::App& app) {
    return screen::Home{
        std::make_shared<const launcher::Session>(),
        game_state::Busy{"INSTALLING", 1000, std::make_shared<std::atomic<std::uint64_t>>(0),
                         app.now()}};
}

TEST(Frame, TheStripAndTheButtonsShareTheTopEdge) {
    FrameRig rig(screen::Door{});
    rig.render("frame-door");
    expect_bounds(rig.harness().bounds("move-strip"), box(0, 0, 868, 36), "the strip");
    expect_bounds(rig.harness().bounds("minimize"), box(868, 0, 46, 36), "minimise");
    expect_bounds(rig.harness().bounds("close"), box(914, 0, 46, 36), "close");
}

TEST(Frame, WithoutMinimisingOnlyCloseAndTheStripStillEndsShort) {
    kit::WindowOptions options = FrameRig::client_side();
    options.minimizable = false;
    FrameRig rig(screen::Door{}, options);
    rig.render();
    expect_bounds(rig.harness().bounds("move-strip"), box(0, 0, 868, 36), "the strip");
    EXPECT_FALSE(rig.harness().bounds("minimize"));
    expect_bounds(rig.harness().bounds("close"), box(914, 0, 46, 36), "close");
}

TEST(Frame, ServerSideDecorationsLeaveOutTheTitleBar) {
    FrameRig rig(screen::Door{}, kit::WindowOptions{});
    rig.render();
    EXPECT_FALSE(rig.harness().bounds("move-strip"));
    EXPECT_FALSE(rig.harness().bounds("minimize"));
    EXPECT_FALSE(rig.harness().bounds("close"));
}

int brightness(kit::Pixel p) {
    return (p.r + p.g + p.b) / 3;
}

// The glyphs are white 1.2 px strokes across their 10 px areas: the minimise line at half
// height, the close diagonals crossing at the centre.
TEST(Frame, ButtonGlyphs) {
    FrameRig rig(screen::Door{});
    rig.render("frame-buttons");
    const auto at = [&](float x, float y) { return brightness(rig.harness().pixel({x, y})); };
    for (float x : {886.f, 891.f, 895.f}) {
        EXPECT_GT(at(x, 18), 140) << x;
        EXPECT_LT(at(x, 15), 60) << x;
        EXPECT_LT(at(x, 20), 60) << x;
    }
    EXPECT_LT(at(884, 18), 60) << "the line ends with its area";
    EXPECT_LT(at(898, 18), 60) << "the line ends with its area";
    for (float d : {-4.f, -2.f, 0.f, 2.f, 4.f}) {
        EXPECT_GT(at(937 + d, 18 + d), 170) << d;
        EXPECT_GT(at(936 - d, 18 + d), 170) << d;
    }
    EXPECT_LT(at(937, 14), 60);
    EXPECT_LT(at(941, 18), 60);
}

// The minimise line lies on whole device pixels: one white row at 1x, two at 2x, with nothing
// half-lit above or below, across the whole 10 px of its area and no further.
TEST(Frame, MinimiseLineIsSharpAtEachScale) {
    FrameRig rig(screen::Door{});
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage& frame =
            rig.harness().render("frame-minimise-" + std::to_string(scale) + "x", float(scale));
        const auto lit = [&](int x, int y) { return brightness(testing::pixel_of(frame, x, y)); };
        for (int x = 886 * scale; x < 896 * scale; ++x) {
            std::vector<int> rows;
            for (int y = 12 * scale; y < 24 * scale; ++y)
                if (lit(x, y) > 60) rows.push_back(y);
            ASSERT_EQ(rows.size(), std::size_t(scale)) << "column " << x;
            for (int y : rows) EXPECT_GE(lit(x, y), 245) << "column " << x << ", row " << y;
            EXPECT_EQ(rows.back() - rows.front() + 1, scale) << "column " << x;
            // At half height: the rows of the 10 px area's middle line.
            EXPECT_NEAR((rows.front() + rows.back() + 1) / 2.f, 18 * scale, 0.5f * scale);
        }
        const int row = 18 * scale;
        EXPECT_LT(lit(886 * scale - 1, row), 60) << "the line ends with its area";
        EXPECT_LT(lit(896 * scale, row), 60) << "the line ends with its area";
    }
}

// The screen's content lies beneath the buttons: a press on a button never reaches it.
TEST(Frame, APressOnAWindowButtonReachesNothingBeneath) {
    auto presses = std::make_shared<int>(0);
    testing::ContentRig rig([presses] {
        return kit::div().size_full().on_mouse_down(
            kit::MouseButton::Left,
            [presses](const kit::MouseDownEvent&, kit::Window&, kit::App&) { ++*presses; });
    });
    rig.harness->render();
    for (kit::Point p : {kit::Point{891, 18}, {937, 18}}) {
        rig.harness->mouse_down(p);
        rig.harness->render();
        rig.harness->mouse_up({p.x, 200});  // released away: no click, the window stays
        rig.harness->render();
    }
    EXPECT_EQ(*presses, 0);
    rig.harness->mouse_down({600, 300});
    EXPECT_EQ(*presses, 1) << "the content takes presses elsewhere";
}

TEST(Frame, RedrawsEveryFrameOnlyWhileBusy) {
    FrameRig rig(screen::Door{});
    rig.render();
    rig.advance(
        std::chrono::seconds(1));  // past the screen's fade, which asks for frames of its own
    rig.render();
    EXPECT_FALSE(rig.window().redraw_pending()) << "the form at rest";
    rig.change([&](launcher::Launcher& l) { l.screen = busy_home(rig.app()); });
    rig.render();
    EXPECT_TRUE(rig.window().redraw_pending());
    rig.render();
    EXPECT_TRUE(rig.window().redraw_pending());
    rig.change([](launcher::Launcher& l) {
        std::get<screen::Home>(l.screen).state = game_state::Ready{};
    });
    rig.render();
    EXPECT_FALSE(rig.window().redraw_pending());
}

}  // namespace
}  // namespace vorn::views
