// Motion at fixed clock readings: the busy button's spinner turns once in 0.8 s, and the
// account card's items rise in 30 ms apart, again for each new generation.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "theme/palette.h"
#include "views/account_card.h"
#include "views/buttons.h"
#include "views_app.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;

class Motion : public ::testing::Test {
protected:
    Motion() {
        app_.set_clock([this] { return now_; });
    }
    void at(kit::Duration since_start) { now_ = start_ + since_start; }

    const kit::Instant start_ = kit::Clock::now();
    kit::Instant now_ = start_;
    testing::ViewsApp app_;
};

TEST_F(Motion, BusyButtonsSpinnerTurnsOnceEveryEightTenthsOfASecond) {
    kit::Harness harness(app_, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .bg(kit::black())
            .padding(kit::px(20))
            .child(kit::div()
                       .id("row")
                       .flex_row()
                       .width(kit::px(300))
                       .child(render_action_button_busy("CHECKING")));
    });
    QImage frame = harness.render("busy-button-at-0ms").copy();
    const kit::Bounds row = *harness.bounds("row");
    EXPECT_FLOAT_EQ(row.size.height, 60);
    // The spinner is the first shape from the left: find its box by the columns it covers.
    const kit::Pixel surface = testing::pixel_of(frame, int(row.left() + 3), int(row.center().y));
    const auto inked = [&](const QImage& f, int x, int y) {
        return testing::brightness(testing::pixel_of(f, x, y)) > testing::brightness(surface) + 60;
    };
    int left = -1, right = -1;
    for (int x = int(row.left()); x < int(row.right()) && (right < 0 || x < right + 4); ++x) {
        bool any = false;
        for (int y = int(row.top()); y < int(row.bottom()); ++y) any = any || inked(frame, x, y);
        if (any && left < 0) left = x;
        if (any) right = x;
    }
    ASSERT_GE(left, 0);
    // Three quarters of a ring of radius 7.5 px with round caps span about 17 px.
    EXPECT_NEAR(right - left + 1, 17, 2);
    const kit::Point centre{(left + right + 1) / 2.f, row.center().y};
    // Probe the ring's middle in each quadrant; the gap starts at the top left (the arc runs
    // clockwise from the top to the left) and moves on a quadrant every 0.2 s.
    const float r = 7.5f / std::sqrt(2.f);
    const kit::Point quadrants[4] = {{centre.x - r, centre.y - r},   // top left
                                     {centre.x + r, centre.y - r},   // top right
                                     {centre.x + r, centre.y + r},   // bottom right
                                     {centre.x - r, centre.y + r}};  // bottom left
    for (int step = 0; step <= 4; ++step) {
        at(200ms * step);
        frame = harness.render("busy-button-at-" + std::to_string(200 * step) + "ms").copy();
        for (int q = 0; q < 4; ++q) {
            const bool gap = q == step % 4;
            EXPECT_EQ(inked(frame, int(quadrants[q].x), int(quadrants[q].y)), !gap)
                << "at " << 200 * step << " ms, quadrant " << q;
        }
    }
}

TEST_F(Motion, CardItemsRiseThirtyMillisecondsApartAndReplayForANewGeneration) {
    std::uint64_t generation = 1;
    kit::Harness harness(app_, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        std::vector<kit::AnyElement> items;
        for (int i = 0; i < 3; ++i)
            items.push_back(kit::div()
                                .id("item-" + std::to_string(i))
                                .size(kit::px(20))
                                .bg(kit::to_hsla(kit::rgba8(255, 0, 0))));
        return kit::div()
            .size_full()
            .relative()
            .bg(kit::black())
            .child(account_card(generation, std::move(items)));
    });
    // The red share of an item's centre pixel over the card: its current opacity.
    const auto shown = [&](int i) {
        const kit::Bounds b = *harness.bounds("item-" + std::to_string(i));
        return harness.pixel(b.center()).r / 255.f;
    };
    const auto offset = [&](int i, float rest) {
        return harness.bounds("item-" + std::to_string(i))->top() - rest;
    };
    harness.render("card-at-0ms");
    // Items at rest lie 14 px apart below the card's 52 px top padding.
    const float rest[3] = {52, 52 + 34, 52 + 68};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(shown(i), 0.05f) << i;
        EXPECT_FLOAT_EQ(offset(i, rest[i]), 12) << i;
    }
    at(15ms);
    harness.render("card-at-15ms");
    EXPECT_GT(shown(0), 0.1f);
    EXPECT_LT(offset(0, rest[0]), 12);
    EXPECT_LT(shown(1), 0.05f);
    at(45ms);
    harness.render("card-at-45ms");
    EXPECT_GT(shown(1), 0.1f);
    EXPECT_LT(shown(2), 0.05f);
    // Item 1 is 15 ms into its rise, as item 0 was at 15 ms.
    const float v = 1 - std::pow(1 - 0.015f / 0.32f, 3.f);
    EXPECT_NEAR(offset(1, rest[1]), 12 * (1 - v), 0.01f);
    at(400ms);
    harness.render("card-at-400ms");
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(shown(i), 0.95f) << i;
        EXPECT_FLOAT_EQ(offset(i, rest[i]), 0) << i;
    }
    // A new generation is a new set of ids: the entrance plays again from the start.
    generation = 2;
    at(2s);
    harness.render("card-new-generation");
    for (int i = 0; i < 3; ++i) EXPECT_LT(shown(i), 0.05f) << i;
}

}  // namespace
}  // namespace vorn::views
