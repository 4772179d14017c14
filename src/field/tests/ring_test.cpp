// The framed row's border and glow: the ring animation over focus changes, the error frame and
// the hover rule, probed in drawn frames.
#include <gtest/gtest.h>

#include <chrono>

#include "../src/field_root.h"
#include "view_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

kit::Pixel white_at(float alpha, kit::Pixel below) {
    return over(kit::hsla(0, 0, 1, alpha), below);
}

TEST(Ring, TheAnimatorDrawsFocusAsBorderAndGlowAndAnErrorInRed) {
    struct Case {
        const char* name;
        float p;
        bool focused, error;
        kit::Hsla border;
        std::optional<kit::BoxShadow> glow;
    } cases[] = {
        {"focused at rest", 1, true, false, kit::hsla(0, 0, 1, 0.85f),
         kit::BoxShadow{kit::hsla(0, 0, 1, 0.16f), {}, 10, 1}},
        {"unfocused at rest", 1, false, false, kit::hsla(0, 0, 1, 0.1f),
         kit::BoxShadow{kit::hsla(0, 0, 1, 0), {}, 0, 0}},
        {"unfocused at the start", 0, false, false, kit::hsla(0, 0, 1, 0.85f),
         kit::BoxShadow{kit::hsla(0, 0, 1, 0.16f), {}, 10, 1}},
        {"half way in", 0.5f, true, false, kit::hsla(0, 0, 1, 0.475f),
         kit::BoxShadow{kit::hsla(0, 0, 1, 0.08f), {}, 5, 0.5f}},
        {"in error", 0.5f, true, true, theme::palette::error_red, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Div d = animate_field_ring(kit::div(), c.p, c.focused, c.error);
        EXPECT_EQ(d.style().border_color, c.border);
        ASSERT_EQ(d.style().shadows.size(), c.glow ? 1u : 0u);
        if (!c.glow) continue;
        const kit::BoxShadow& s = d.style().shadows[0];
        EXPECT_EQ(s.color, c.glow->color);
        EXPECT_EQ(s.offset, c.glow->offset);
        EXPECT_FLOAT_EQ(s.blur_radius, c.glow->blur_radius);
        EXPECT_FLOAT_EQ(s.spread_radius, c.glow->spread_radius);
    }
}

TEST_F(ViewTest, ANewRingDrawsItsFirstFrameAtProgressZero) {
    // The first frame already drawn by the fixture: an unfocused field in the focused look.
    EXPECT_TRUE(kit::near(border(username), white_at(0.85f, field_bg()), 3))
        << describe(border(username));
    EXPECT_GT(glow(username).r, window_bg().r + 3);
    frame(2ms);
    EXPECT_TRUE(kit::near(border(username), white_at(0.1f, field_bg()), 3))
        << describe(border(username));
    EXPECT_TRUE(kit::near(glow(username), window_bg(), 1)) << describe(glow(username));
}

TEST_F(ViewTest, TheFirstFocusSwitchesAtOnceAndLaterChangesFadeOver180Ms) {
    frame(2ms);
    focus(username);
    frame();
    EXPECT_EQ(username.read(app).focus_epoch, 1u);
    EXPECT_TRUE(kit::near(border(username), white_at(0.1f, field_bg()), 3))
        << "its first frame is progress 0";
    frame(2ms, "field-focused");
    EXPECT_TRUE(kit::near(border(username), white_at(0.85f, field_bg()), 3))
        << describe(border(username));
    const kit::Pixel focused_glow = glow(username);
    EXPECT_GT(focused_glow.r, window_bg().r + 3);

    focus(password);
    frame();
    EXPECT_EQ(username.read(app).focus_epoch, 2u);
    EXPECT_TRUE(kit::near(border(username), white_at(0.85f, field_bg()), 3))
        << "the fade out starts focused";
    frame(90ms);
    // Eased: 1 - (1 - 0.5)^3 of the way.
    EXPECT_TRUE(kit::near(border(username), white_at(0.75f * 0.125f + 0.1f, field_bg()), 3))
        << describe(border(username));
    frame(90ms);
    EXPECT_TRUE(kit::near(border(username), white_at(0.1f, field_bg()), 3))
        << describe(border(username));
    EXPECT_TRUE(kit::near(glow(username), window_bg(), 1));

    focus(username);
    frame();
    frame(180ms);
    EXPECT_EQ(username.read(app).focus_epoch, 3u);
    EXPECT_TRUE(kit::near(border(username), white_at(0.85f, field_bg()), 3));
    EXPECT_TRUE(kit::near(glow(username), focused_glow, 1)) << "the glow at the end of 180 ms";
}

TEST_F(ViewTest, AnErrorIsRedFocusedOrNotWithNoGlowAndNoHover) {
    edit(password, [](Field& f, kit::Context<Field>& cx) { f.set_error(true, cx); });
    frame(2ms, "field-error");
    const kit::Pixel red = over(theme::palette::error_red, field_bg());
    EXPECT_TRUE(kit::near(border(password), red, 2)) << describe(border(password));
    EXPECT_TRUE(kit::near(glow(password), window_bg(), 1));

    const kit::Bounds row = row_bounds(password);
    h.mouse_move({row.left() + 40, row.top() + 24});
    frame();
    EXPECT_TRUE(kit::near(border(password), red, 2)) << "hovering changes nothing";

    focus(password);
    frame();
    frame(2ms);
    EXPECT_TRUE(kit::near(border(password), red, 2));
    EXPECT_TRUE(kit::near(glow(password), window_bg(), 1));

    // The next edit clears the mark and brings the white ring back.
    edit(password, [](Field& f, kit::Context<Field>& cx) { f.replace_text({}, "x", cx); });
    frame();
    EXPECT_TRUE(kit::near(border(password), white_at(0.85f, field_bg()), 3))
        << describe(border(password));
}

TEST_F(ViewTest, HoverLightsTheBorderOnlyOfAnUnfocusedField) {
    frame(2ms);
    const kit::Bounds row = row_bounds(username);
    h.mouse_move({row.left() + 40, row.top() + 24});
    frame(0ms, "field-hovered");
    EXPECT_TRUE(kit::near(border(username), white_at(0.2f, field_bg()), 3))
        << describe(border(username));

    focus(username);
    frame();
    frame(2ms);
    EXPECT_TRUE(kit::near(border(username), white_at(0.85f, field_bg()), 3))
        << describe(border(username));
}

}  // namespace
}  // namespace vorn
