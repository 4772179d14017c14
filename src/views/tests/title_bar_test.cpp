// The drag strip's armed flag as sequences of mouse events: what arms it, what disarms it, and
// that a move begins once per press, only from the strip.
#include "views/title_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/harness.h"
#include "kit/kit.h"

namespace vorn::views {
namespace {

// Strip (300, 18) lies inside the 36 px high strip; Below (300, 200) is under it; Corner (930, 18)
// is at the strip's height but past its right end, which stops 92 px short of the window's right
// edge.
enum class Where { Strip, Below, Corner };  // on the strip, in the content, right of the strip
// Move reports no button held and MoveHoldingLeft reports the left one; only the latter can spend
// an armed flag.
enum class Kind { Press, Release, Move, MoveHoldingLeft };

struct Step {
    Kind kind;
    Where where;
    Qt::MouseButton button = Qt::LeftButton;
    // The flag expected once the step's event has been handled and a frame drawn.
    bool armed_after;
};

kit::Point point(Where where) {
    switch (where) {
        case Where::Strip:
            return {300, 18};
        case Where::Below:
            return {300, 200};
        case Where::Corner:
            return {930, 18};
    }
    // Reached only for a value outside the enum.
    return {};
}

TEST(TitleBar, ArmedFlagFollowsTheEvents) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A right press on the strip reaches only its right-button handler, which opens the window
    // menu and leaves the flag alone, while a press of any button outside the strip reaches the
    // outside handler, which disarms.
    const std::vector<Case> cases = {
        {"press and release without moving",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::Release, Where::Strip, Qt::LeftButton, false}}},
        {"a drag from the strip is spent at its first move",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::MoveHoldingLeft, Where::Strip, Qt::LeftButton, false},
          {Kind::MoveHoldingLeft, Where::Strip, Qt::LeftButton, false}}},
        {"a drag from elsewhere passing over the strip",
         {{Kind::Press, Where::Below, Qt::LeftButton, false},
          {Kind::MoveHoldingLeft, Where::Strip, Qt::LeftButton, false}}},
        {"a press elsewhere disarms",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::Press, Where::Below, Qt::LeftButton, false}}},
        {"a press right of the strip disarms",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::Press, Where::Corner, Qt::LeftButton, false}}},
        {"a move without the button keeps it armed",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::Move, Where::Strip, Qt::LeftButton, true}}},
        {"a right press on the strip leaves it, a right press elsewhere disarms",
         {{Kind::Press, Where::Strip, Qt::LeftButton, true},
          {Kind::Press, Where::Strip, Qt::RightButton, true},
          {Kind::Press, Where::Below, Qt::RightButton, false}}},
        {"a right press does not arm",
         {{Kind::Press, Where::Strip, Qt::RightButton, false},
          {Kind::MoveHoldingLeft, Where::Strip, Qt::LeftButton, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new App and Harness for each case, so every case starts from a disarmed flag.
        kit::App app;
        std::optional<kit::Entity<TitleBarArmed>> flag;
        kit::Harness harness(app, [&](kit::Window& w, kit::App& a) -> kit::AnyElement {
            // Asked for under the same key, "title-bar-armed", that render_drag_strip uses, so the
            // test reads the very entity the strip's handlers write; another key would yield a
            // separate flag that never changes.
            flag = w.use_keyed_state<TitleBarArmed>(
                "title-bar-armed", a, [](kit::Context<TitleBarArmed>&) { return TitleBarArmed{}; });
            return kit::div().size_full().relative().child(render_drag_strip(w, a));
        });
        harness.render();
        // The closure runs only when a frame is drawn, so the flag exists only after the first
        // render.
        ASSERT_TRUE(flag);
        EXPECT_FALSE(flag->read(app).armed) << "created disarmed";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            switch (s.kind) {
                case Kind::Press:
                    harness.mouse_down(point(s.where), s.button);
                    break;
                case Kind::Release:
                    harness.mouse_up(point(s.where), s.button);
                    break;
                case Kind::Move:
                    harness.mouse_move(point(s.where));
                    break;
                case Kind::MoveHoldingLeft:
                    harness.mouse_move(point(s.where), Qt::LeftButton);
                    break;
            }
            harness.render();
            EXPECT_EQ(flag->read(app).armed, s.armed_after) << "after step " << i + 1;
        }
    }
}

// Setting the flag redraws the window whether or not it changed.
TEST(TitleBar, SettingTheFlagAsksForARedraw) {
    kit::App app;
    std::optional<kit::Entity<TitleBarArmed>> flag;
    kit::Harness harness(app, [&](kit::Window& w, kit::App& a) -> kit::AnyElement {
        flag = w.use_keyed_state<TitleBarArmed>(
            "title-bar-armed", a, [](kit::Context<TitleBarArmed>&) { return TitleBarArmed{}; });
        return kit::div().size_full().relative().child(render_drag_strip(w, a));
    });
    harness.render();
    // False on a flag already false, then true twice: each call must still leave a redraw pending,
    // and the render between calls clears it for the next check.
    for (bool value : {false, true, true}) {
        EXPECT_FALSE(harness.window().redraw_pending());
        set_title_bar_armed(*flag, value, app);
        EXPECT_TRUE(harness.window().redraw_pending()) << value;
        harness.render();
    }
}

}  // namespace
}  // namespace vorn::views
