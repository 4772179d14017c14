// What the frame looks like, probed at points: the two veils over the backdrop, the window
// buttons under the pointer, the screen's fade and when it replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "drift/drift.h"
#include "frame_fixture.h"
#include "kit/img.h"
#include "views/images.h"

namespace vorn::views {
namespace {

using testing::ContentRig;
using testing::FrameRig;
namespace screen = launcher::screen;
namespace game_state = launcher::game_state;

// a over b, 8-bit channels, alpha in 0..1.
kit::Pixel over(kit::Pixel b, kit::Pixel a, float alpha) {
    const auto mix = [&](std::uint8_t under, std::uint8_t top) {
        return static_cast<std::uint8_t>(std::lround(under * (1 - alpha) + top * alpha));
    };
    return {mix(b.r, a.r), mix(b.g, a.g), mix(b.b, a.b), 255};
}

// Veil A darkens from the left edge (219/255) to clear at 62 % of the width; veil B from the
// bottom edge (179/255) to clear at 34 % of the height; both in navy, rgb(7, 8, 12).
TEST(FrameLook, TheVeilsDarkenFromTheLeftAndTheBottom) {
    FrameRig rig(screen::Door{});
    rig.render("frame-veils");
    // The backdrop and the drift at the same clock reading, as the frame draws them.
    const float drift_time = rig.launcher().drift.read(rig.app()).time;
    kit::Harness backdrop(rig.app(), [drift_time](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .relative()
            .child(kit::img(backdrop_image()).absolute().size_full().fit_cover())
            .child(drift_render(drift_time));
    });
    backdrop.render();
    const kit::Pixel navy{7, 8, 12, 255};
    for (kit::Point p : {kit::Point{4, 300},
                         {150, 300},
                         {400, 120},
                         {590, 120},
                         {700, 120},
                         {700, 420},
                         {700, 500},
                         {700, 596},
                         {100, 560},
                         {880, 590}}) {
        const float x = p.x + 0.5f, y = p.y + 0.5f;
        const float a = 219 / 255.f * std::max(0.f, 1 - x / (0.62f * 960));
        const float b = 179 / 255.f * std::max(0.f, 1 - (600 - y) / (0.34f * 600));
        const kit::Pixel want = over(over(backdrop.pixel(p), navy, a), navy, b);
        EXPECT_TRUE(kit::near(rig.harness().pixel(p), want, 3))
            << "at " << p.x << "," << p.y << ": got " << int(rig.harness().pixel(p).r) << ","
            << int(rig.harness().pixel(p).g) << "," << int(rig.harness().pixel(p).b) << " want "
            << int(want.r) << "," << int(want.g) << "," << int(want.b);
    }
}

TEST(FrameLook, ButtonsUnderThePointer) {
    FrameRig rig(screen::Door{});
    rig.render();
    const kit::Pixel close_at_rest = rig.harness().pixel({920, 5});
    const kit::Pixel minimise_at_rest = rig.harness().pixel({873, 5});

    rig.harness().mouse_move({937, 30});
    rig.render("frame-close-hovered");
    EXPECT_EQ(rig.harness().pixel({920, 5}), (kit::Pixel{239, 93, 79, 255}));
    EXPECT_EQ(rig.harness().pixel({873, 5}), minimise_at_rest);

    rig.harness().mouse_move({880, 30});
    rig.render("frame-minimise-hovered");
    EXPECT_TRUE(kit::near(rig.harness().pixel({873, 5}),
                          over(minimise_at_rest, {255, 255, 255, 255}, 26 / 255.f), 2));
    EXPECT_EQ(rig.harness().pixel({920, 5}), close_at_rest);
}

TEST(FrameLook, TheScreenFadesInAgainOnlyForANewGeneration) {
    // A white box as the content, so that its opacity shows.
    ContentRig rig([] { return kit::div().size_full().bg(kit::white()); });
    const auto content_white = [&](std::chrono::milliseconds at) {
        rig.now = rig.start + at;
        rig.harness->render();
        return rig.harness->pixel({800, 100}).r;
    };
    const int hidden = content_white(std::chrono::milliseconds(0));
    EXPECT_LT(hidden, 80) << "opacity 0 at the first frame";
    EXPECT_NEAR(content_white(std::chrono::milliseconds(130)), hidden + (255 - hidden) * 0.875, 3)
        << "ease_out_cubic(0.5) = 0.875";
    EXPECT_EQ(content_white(std::chrono::milliseconds(300)), 255);

    rig.change([](launcher::Launcher& l) {
        std::get<screen::Home>(l.screen).state = game_state::Ready{};
    });
    EXPECT_EQ(content_white(std::chrono::milliseconds(310)), 255)
        << "a new GameState keeps the screen";

    rig.change([](launcher::Launcher& l) { ++l.generation; });
    EXPECT_EQ(content_white(std::chrono::milliseconds(320)), hidden)
        << "a new generation fades in again";
    EXPECT_EQ(content_white(std::chrono::milliseconds(700)), 255);
}

}  // namespace
}  // namespace vorn::views
