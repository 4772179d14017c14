// The animation table: durations to the nanosecond, once or repeating, easing at landmarks.
#include "views/animations.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::views {
namespace {

TEST(Animations, TableDurationsRepeatAndEasing) {
    struct Row {
        const char* id;
        kit::Animation animation;
        std::int64_t ns;
        bool repeating;
        float eased_at_quarter;
    };
    const Row rows[] = {
        {"screen", animations::screen(), 260'000'000, false, 1 - 0.75f * 0.75f * 0.75f},
        {"rise 0", animations::rise(0), 319'999'993, false, 1 - 0.75f * 0.75f * 0.75f},
        {"breathe", animations::breathe(), 2'400'000'000, true, 1},
        {"sweep", animations::sweep(), 1'300'000'000, true, 0.125f},
        {"spin", animations::spin(), 800'000'000, true, 0.25f},
        {"checking-pulse", animations::checking_pulse(), 1'400'000'000, true, 1},
        {"sheen", animations::sheen(), 1'600'000'000, true, 0.125f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.animation.duration.count(), row.ns);
        EXPECT_EQ(row.animation.repeating, row.repeating);
        const auto& easing = row.animation.easing;
        EXPECT_NEAR(easing ? easing(0.25f) : 0.25f, row.eased_at_quarter, 2e-6f);
    }
    EXPECT_FALSE(animations::spin().easing);  // linear
}

TEST(Animations, RiseDurationsInNanoseconds) {
    // 0.32 + 0.03 × i in single precision, taken exactly to the nearest nanosecond.
    struct Case {
        std::uint64_t index;
        std::int64_t ns;
    };
    const Case cases[] = {{0, 319'999'993},    {1, 349'999'994},  {2, 379'999'995},
                          {3, 409'999'996},    {10, 620'000'005}, {33, 1'309'999'943},
                          {100, 3'319'999'933}};
    for (const Case& c : cases) {
        EXPECT_EQ(rise_duration(c.index).count(), c.ns) << c.index;
        EXPECT_EQ(animations::rise(c.index).duration.count(), c.ns) << c.index;
    }
}

TEST(Animations, RiseWaitsThirtyMillisecondsPerIndex) {
    // Index 2 waits 60 ms of its 380 ms, then eases out over 320 ms.
    const kit::Animation rise = animations::rise(2);
    const auto at = [&](double seconds) {
        const auto [t, running] = rise.progress(kit::Duration(std::int64_t(seconds * 1e9)));
        return rise.easing(t);
    };
    EXPECT_EQ(at(0.059), 0);
    EXPECT_GT(at(0.061), 0);
    EXPECT_NEAR(at(0.06 + 0.16), 0.875f, 1e-4f);
    EXPECT_EQ(at(0.38), 1);
    EXPECT_EQ(at(5), 1);
}

TEST(Animations, RiseIdsCarryTheGeneration) {
    EXPECT_EQ(rise_id(3, 2), kit::ElementId("rise", 302));
    EXPECT_EQ(rise_id(0, 0), kit::ElementId("rise", 0));
    EXPECT_NE(rise_id(4, 2), rise_id(3, 2));
}

}  // namespace
}  // namespace vorn::views
