// The easing curves at their landmarks and a few points between, and the animators' styles.
#include "theme/easing.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/div.h"
#include "kit/svg.h"
#include "theme/animators.h"

namespace vorn::theme {
namespace {

struct Point {
    const char* curve;
    std::function<float(float)> f;
    float t;
    float value;
};

TEST(Easing, CurvesAtTheirLandmarks) {
    const auto pulse = ease_pulse(0.45f, 0.55f);
    const auto breathe = ease_pulse(0, 1);
    const auto rise0 = ease_rise(0.32f, 0);
    const auto rise2 = ease_rise(0.32f + 0.03f * 2, 0.03f * 2);
    const Point points[] = {
        {"linear", linear, 0.3f, 0.3f},
        {"out_cubic", ease_out_cubic, 0, 0},
        {"out_cubic", ease_out_cubic, 0.5f, 0.875f},
        {"out_cubic", ease_out_cubic, 1, 1},
        {"out_cubic", ease_out_cubic, 0.25f, 0.578125f},
        {"in_out_quad", ease_in_out_quad, 0, 0},
        {"in_out_quad", ease_in_out_quad, 0.25f, 0.125f},
        {"in_out_quad", ease_in_out_quad, 0.5f, 0.5f},
        {"in_out_quad", ease_in_out_quad, 0.75f, 0.875f},
        {"in_out_quad", ease_in_out_quad, 1, 1},
        {"in_out_quad", ease_in_out_quad, 0.1f, 0.02f},
        {"pulse(0.45, 0.55)", pulse, 0, 0.725f},
        {"pulse(0.45, 0.55)", pulse, 0.25f, 1},
        {"pulse(0.45, 0.55)", pulse, 0.5f, 0.725f},
        {"pulse(0.45, 0.55)", pulse, 0.75f, 0.45f},
        {"pulse(0.45, 0.55)", pulse, 1, 0.725f},
        // s = sin(π/6) = 0.5: (0.5 + 0.125) / 2 + 1 = 1.3125, halved.
        {"pulse(0.45, 0.55)", pulse, 1.f / 12, 0.45f + 0.55f * 0.65625f},
        {"pulse(0, 1)", breathe, 0.25f, 1},
        {"pulse(0, 1)", breathe, 0.75f, 0},
        {"rise 0", rise0, 0, 0},
        {"rise 0", rise0, 0.5f, 0.875f},
        {"rise 0", rise0, 1, 1},
        // Index 2: still for 0.06 of its 0.38 s, then the ease-out cubic over 0.32 s.
        {"rise 2", rise2, 0, 0},
        {"rise 2", rise2, 0.06f / 0.38f, 0},
        {"rise 2", rise2, 0.1f, 0},
        {"rise 2", rise2, (0.06f + 0.16f) / 0.38f, 0.875f},
        {"rise 2", rise2, 1, 1},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(p.f(p.t), p.value, 2e-6f) << p.curve << " at " << p.t;
    }
}

TEST(Easing, RiseCarriesItsConstantsAndNeverLeavesTheUnitRange) {
    const EaseRise rise = ease_rise(0.32f + 0.03f * 7, 0.03f * 7);
    EXPECT_FLOAT_EQ(rise.total, 0.53f);
    EXPECT_FLOAT_EQ(rise.delay, 0.21f);
    float last = 0;
    for (int k = 0; k <= 100; ++k) {
        const float v = rise(k / 100.f);
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.f);
        last = v;
    }
    EXPECT_EQ(rise(1), 1.f);
    const EasePulse pulse = ease_pulse(0.45f, 0.55f);
    EXPECT_FLOAT_EQ(pulse.min, 0.45f);
    EXPECT_FLOAT_EQ(pulse.range, 0.55f);
}

TEST(Animators, RestyleTheirElement) {
    struct Case {
        const char* animator;
        std::function<kit::Div(kit::Div, float)> animate;
        float value;
        float opacity;
        kit::Edges<kit::Length> inset;
    };
    const kit::Length none{};
    const Case cases[] = {
        {"fade", animate_fade, 0.25f, 0.25f, {none, none, none, none}},
        {"rise", animate_rise, 0, 0, {kit::px(12), none, none, none}},
        {"rise", animate_rise, 0.75f, 0.75f, {kit::px(3), none, none, none}},
        {"rise", animate_rise, 1, 1, {kit::px(0), none, none, none}},
        {"breathe", animate_breathe, 1, 1, {kit::px(-3), none, none, none}},
        {"sweep_bar", animate_sweep_bar, 0, 1, {none, none, none, kit::px(-72)}},
        {"sweep_bar", animate_sweep_bar, 1, 1, {none, none, none, kit::px(180)}},
        {"sheen", animate_sheen, 0, 1, {none, none, none, kit::px(-60)}},
        {"sheen", animate_sheen, 1, 1, {none, none, none, kit::px(340)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animator);
        kit::Div d = c.animate(kit::div(), c.value);
        EXPECT_FLOAT_EQ(d.style().opacity, c.opacity);
        EXPECT_EQ(d.style().layout.inset.top, c.inset.top);
        EXPECT_EQ(d.style().layout.inset.left, c.inset.left);
    }
}

}  // namespace
}  // namespace vorn::theme
