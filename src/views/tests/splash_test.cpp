// The splash at fixed clock readings: the bar's place in its track through one sweep period,
// clipped by the track, and the screen as a person sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "frame_fixture.h"

namespace vorn::views {
namespace {

using testing::FrameRig;
using namespace std::chrono_literals;

int brightness(kit::Pixel p) {
    return (p.r + p.g + p.b) / 3;
}

// The track is 180 px wide, centred: window x 390 to 570.
constexpr float kTrackLeft = 390, kTrackRight = 570;

TEST(Splash, TheBarSweepsThroughItsTrack) {
    FrameRig rig(launcher::screen::Startup{});
    rig.render();  // both the screen's fade and the sweep start here
    const auto at = [&](std::chrono::nanoseconds t, const char* name = "") -> kit::Harness& {
        rig.advance(t);
        rig.render(name);
        rig.advance(-t);
        return rig.harness();
    };
    // One period later, half way: the bar's left edge at 252 × 0.5 - 72 = 54 px in the track.
    kit::Harness& middle = at(1300ms + 650ms, "splash");
    std::optional<float> row;
    for (float y = 200; y < 420 && !row; ++y)
        if (brightness(middle.pixel({kTrackLeft + 90, y})) > 240) row = y + 1;
    ASSERT_TRUE(row) << "no bar at the track's middle";
    EXPECT_GT(brightness(middle.pixel({kTrackLeft + 60, *row})), 240);
    EXPECT_GT(brightness(middle.pixel({kTrackLeft + 120, *row})), 240);
    EXPECT_LT(brightness(middle.pixel({kTrackLeft + 48, *row})), 120)
        << "the hairline left of the bar";
    EXPECT_LT(brightness(middle.pixel({kTrackLeft + 132, *row})), 120)
        << "the hairline right of the bar";

    struct Reading {
        std::chrono::nanoseconds t;  // into the second period
        float bar_left;              // 252 × ease_in_out_quad(t / 1.3 s) - 72
    };
    for (const Reading& r : {Reading{0ns, -72}, Reading{347'439'000ns, -36},
                             Reading{1'000'000'000ns, 153.18f}, Reading{1'299'000'000ns, 180}}) {
        SCOPED_TRACE(r.bar_left);
        kit::Harness& h = at(1300ms + r.t);
        for (float x = kTrackLeft - 40; x < kTrackRight + 40; x += 4) {
            const bool in_track = x >= kTrackLeft + 2 && x + 1 <= kTrackRight - 2;
            const bool in_bar =
                x >= kTrackLeft + r.bar_left + 2 && x + 1 <= kTrackLeft + r.bar_left + 70;
            const bool outside = x + 1 <= kTrackLeft || x >= kTrackRight;
            const int b = brightness(h.pixel({x, *row}));
            if (in_track && in_bar) {
                EXPECT_GT(b, 240) << "bar at x " << x;
            }
            if (in_track && !in_bar &&
                (x + 1 <= kTrackLeft + r.bar_left - 2 || x >= kTrackLeft + r.bar_left + 74)) {
                EXPECT_LT(b, 120) << "track at x " << x;
            }
            if (outside) {
                EXPECT_LT(b, 120) << "clipped at x " << x;
            }
        }
    }
}

}  // namespace
}  // namespace vorn::views
