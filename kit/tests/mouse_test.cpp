// Mouse dispatch through synthetic Qt events: phases, stopping, blocking, outside listeners,
// clicks, hover and pressed styles, cursors.
#include <gtest/gtest.h>

#include <QWindow>
#include <string>
#include <vector>

#include "kit/harness.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Gives the opaque Hsla colour for 8-bit red, green and blue, so the backgrounds set here can be
// checked against kRed and kBlue after rendering.
Hsla rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return to_hsla(rgba8(r, g, b, 255)); }
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

using Log = std::vector<std::string>;

// Logs the press in both phases on `name`, stopping it where `stop_at` says.
Div logged(Div d, std::string name, Log& log, std::string stop_at = {}) {
    // The capture listener takes a press of any button and the bubble listener only a left one.
    // `stop_at` is compared with the whole log entry, so stopping happens right after that entry
    // is written. `log` is captured by reference and must outlive the rendered tree; `name` and
    // `stop_at` are copied.
    return std::move(d)
        .capture_any_mouse_down([&log, name, stop_at](const MouseDownEvent&, Window&, App& app) {
            log.push_back(name + " capture");
            if (stop_at == name + " capture") app.stop_propagation();
        })
        .on_mouse_down(MouseButton::Left, [&log, name, stop_at](const MouseDownEvent&, Window&, App& app) {
            log.push_back(name + " bubble");
            if (stop_at == name + " bubble") app.stop_propagation();
        });
}

// outer 0..100 holding inner 0..50 and, painted after it, a sibling at 60..100.
AnyElement nested(Log& log, const std::string& stop_at) {
    // Outer is 100 by 100 and inner 0..50 on both axes. The sibling is absolute at x 60..100, y
    // 0..40. So (55, 80) hits outer alone, (70, 10) hits the sibling and (150, 150) hits nothing.
    return logged(div().relative().size(px(100)), "outer", log, stop_at)
        .child(logged(div().size(px(50)), "inner", log, stop_at))
        .child(logged(div().absolute().left(px(60)).top(px(0)).size(px(40)), "sibling", log, stop_at));
}

// `expect` is the exact order of log entries, so both which handlers run and in what phase order
// are checked.
struct PhaseCase {
    const char* name;
    Point at;
    std::string stop_at;
    Log expect;
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class MousePhases : public testing::TestWithParam<PhaseCase> {};

TEST_P(MousePhases, CaptureFromTheRootThenBubbleFromTheTarget) {
    const PhaseCase& c = GetParam();
    App app;
    Log log;
    // A fresh App and log for each case; render runs before the press so that hit testing has
    // laid-out bounds.
    Harness h(app, [&](Window&, App&) { return nested(log, c.stop_at); }, {200, 200});
    h.render();
    h.mouse_down(c.at);
    EXPECT_EQ(log, c.expect);
}

// The name generator turns each case's `name` into the test name, so names must stay unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, MousePhases,
    testing::Values(
        PhaseCase{"on_inner", {10, 10}, "", {"outer capture", "inner capture", "inner bubble", "outer bubble"}},
        PhaseCase{"on_outer_only", {55, 80}, "", {"outer capture", "outer bubble"}},
        PhaseCase{"on_sibling", {70, 10}, "", {"outer capture", "sibling capture", "sibling bubble", "outer bubble"}},
        PhaseCase{"stopped_in_bubble", {10, 10}, "inner bubble", {"outer capture", "inner capture", "inner bubble"}},
        PhaseCase{"stopped_in_capture", {10, 10}, "outer capture", {"outer capture"}},
        PhaseCase{"outside_everything", {150, 150}, "", {}}),
    [](const testing::TestParamInfo<PhaseCase>& i) { return std::string(i.param.name); });

TEST(Mouse, ClickNeedsPressAndReleaseOnTheSameElement) {
    App app;
    Log log;
    bool stop = false;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        // Outer encloses both a (0..50) and b (100..150), so a click whose press and release fall
        // on different children can still land on outer.
        return div().id("outer").relative().size(px(200)).on_click([&](const ClickEvent&, Window&, App&) { log.push_back("outer"); })
            .child(div().id("a").size(px(50)).on_click([&](const ClickEvent& e, Window&, App& app) {
                log.push_back("a " + std::to_string(int(e.down.position.x)) + "->" + std::to_string(int(e.up.position.x)));
                if (stop) app.stop_propagation();
            }))
            .child(div().id("b").absolute().left(px(100)).top(px(0)).size(px(50)).on_click(
                [&](const ClickEvent&, Window&, App&) { log.push_back("b"); }));
    }, {300, 300});
    h.render();

    h.mouse_down({10, 10});
    h.mouse_up({40, 40});
    // Press at x 10 and release at x 40 both lie inside a, so a gets the click with both positions
    // and then outer gets it as it bubbles.
    EXPECT_EQ(log, (Log{"a 10->40", "outer"}));

    log.clear();
    h.mouse_down({10, 10});  // on a, released on b
    h.mouse_up({110, 10});
    // The press is on a and the release on b, so neither child clicks; outer is the element that
    // holds both.
    EXPECT_EQ(log, Log{"outer"});  // both lie in outer

    log.clear();
    h.mouse_down({110, 10});
    h.mouse_up({250, 250});  // outside everything
    h.mouse_down({250, 250}, Qt::RightButton);
    h.mouse_up({10, 10}, Qt::RightButton);
    h.mouse_up({10, 10});  // a release with no press before it
    // None of these pairs has its press and its release on the same element with a click listener,
    // so nothing is logged.
    EXPECT_EQ(log, Log{});

    stop = true;
    h.click({10, 10});
    // Stopping in a's click listener keeps outer's click listener from running.
    EXPECT_EQ(log, Log{"a 10->10"});
}

TEST(Mouse, StopEventPropagationKeepsAPressOfItsButtonFromWhatIsBeneath) {
    App app;
    Log log;
    const FocusHandle focus = FocusHandle::create();
    Harness h(app,
              [&](Window&, App&) -> AnyElement {
                  return div()
                      .id("field")
                      .relative()
                      .size(px(200))
                      .track_focus(focus)
                      .active([](StyleRefinement& s) { s.opacity(0.5f); })
                      .on_mouse_down(MouseButton::Left, [&](const MouseDownEvent&, Window&,
                                                            App&) { log.push_back("field left"); })
                      .on_mouse_down(MouseButton::Right,
                                     [&](const MouseDownEvent&, Window&, App&) {
                                         log.push_back("field right");
                                     })
                      .child(div()
                                 .id("toggle")
                                 .absolute()
                                 .left(px(150))
                                 .size(px(50))
                                 .on_mouse_event(stop_event_propagation(MouseButton::Left))
                                 .on_click([&](const ClickEvent&, Window&, App&) {
                                     log.push_back("toggle click");
                                 }));
              },
              {300, 300});
    h.render();
    // The toggle spans x 150..200 inside the field. Its left press is stopped, yet its click still
    // fires, while the field's press listener, focus tracking and pressed state all miss it.
    h.click({160, 10});
    EXPECT_EQ(log, Log{"toggle click"});
    EXPECT_FALSE(focus.is_focused(h.window())) << "the press reached the field's focus tracking";
    EXPECT_FALSE(h.window().is_element_pressed(h.window().global_id_for("field")));
    // The toggle stops only left presses, so a right press on it reaches the field's right
    // listener.
    h.mouse_down({160, 10}, Qt::RightButton);
    h.mouse_up({160, 10}, Qt::RightButton);
    // A left click away from the toggle reaches the field, logs and moves focus to it.
    h.click({10, 10});
    EXPECT_EQ(log, (Log{"toggle click", "field right", "field left"}));
    EXPECT_TRUE(focus.is_focused(h.window()));
}

TEST(MouseDeathTest, AClickListenerWithoutAnIdStopsTheProgram) {
    // The threadsafe style starts the death statement in a freshly launched process rather than a
    // fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            App app;
            Harness h(
                app,
                [](Window&, App&) -> AnyElement {
                    // No id on a div with a click listener: rendering must abort with the quoted
                    // message, which is matched as a regular expression.
                    return div().size(px(10)).on_click([](const ClickEvent&, Window&, App&) {});
                },
                {20, 20});
            h.render();
        },
        "an element with a click listener needs an id");
}

TEST(Mouse, OutsideListenersSeePressesAndReleasesBeyondTheBounds) {
    App app;
    Log log;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().relative().size_full()
            .child(div().id("menu").size(px(50))
                .on_mouse_down_out([&](const MouseDownEvent& e, Window&, App&) { log.push_back("down out " + std::to_string(int(e.position.x))); })
                .on_mouse_up_out(MouseButton::Left, [&](const MouseUpEvent&, Window&, App&) { log.push_back("up out"); }))
            .child(div().id("beneath").absolute().left(px(100)).size(px(50)).on_mouse_down(
                MouseButton::Left, [&](const MouseDownEvent&, Window&, App& app) {
                    log.push_back("beneath");
                    app.stop_propagation();  // capture already ran: outside listeners still heard it
                }));
    }, {200, 100});
    h.render();
    // Press and release inside the menu (0..50) are not outside it, so no outside listener fires.
    h.mouse_down({10, 10});
    h.mouse_up({10, 10});
    EXPECT_EQ(log, Log{});
    h.mouse_down({110, 10});
    h.mouse_up({110, 10});
    h.mouse_down({110, 10}, Qt::RightButton);
    h.mouse_up({110, 10}, Qt::RightButton);  // only the left release was asked for
    // The left press at 110 reaches the menu's outside listener before beneath's handler stops it.
    // The right press fires the outside-down listener again because that one takes any button.
    // Neither beneath nor up-out hears the right button, since both are registered for Left.
    EXPECT_EQ(log, (Log{"down out 110", "beneath", "up out", "down out 110"}));
}

// The menu spans x 50..150 and is painted over the button at 0..100, so x 70 lies in both while x
// 20 lies in the button alone.
TEST(Mouse, BlockingElementHidesWhatIsBeneathFromHoverAndPresses) {
    App app;
    int pressed_beneath = 0, pressed_menu = 0;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().relative().size_full()
            .child(div().id("button").size(px(100)).bg(rgb(255, 0, 0))
                .hover([](StyleRefinement& s) { s.bg(rgb(0, 0, 255)); })
                .on_mouse_down(MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { ++pressed_beneath; }))
            .child(div().id("menu").absolute().left(px(50)).top(px(0)).size(px(100)).block_mouse()
                .on_mouse_down(MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { ++pressed_menu; }));
    }, {200, 100});
    h.render();

    h.mouse_move({20, 20});
    EXPECT_TRUE(h.window().redraw_pending()) << "a change of hover redraws";
    h.render();
    EXPECT_TRUE(near(h.pixel({20, 20}), kBlue));
    h.mouse_move({70, 20});  // over both: the menu blocks
    h.render();
    // With the pointer in the overlap, the blocking menu takes the hover, and the button falls
    // back to red.
    EXPECT_TRUE(near(h.pixel({20, 20}), kRed));
    h.mouse_down({70, 20});
    h.mouse_down({20, 20});
    EXPECT_EQ(pressed_menu, 1);
    // The press at 70 reaches only the menu and the press at 20 only the button, so each count is
    // one.
    EXPECT_EQ(pressed_beneath, 1);
}

TEST(Mouse, PressedStyleLastsUntilTheReleaseWherever) {
    App app;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().child(div().id("b").size(px(50)).bg(rgb(255, 0, 0))
            .active([](StyleRefinement& s) { s.bg(rgb(0, 0, 255)); }));
    }, {200, 100});
    h.render();
    h.mouse_down({10, 10});
    // The button stays held while the pointer leaves the element, and the pressed style stays with
    // it.
    h.mouse_move({150, 50}, Qt::LeftButton);
    h.render();
    EXPECT_TRUE(near(h.pixel({10, 10}), kBlue));
    h.mouse_up({150, 50});
    // Releasing far outside still clears the pressed state, and that change asks for a redraw.
    EXPECT_TRUE(h.window().redraw_pending());
    h.render();
    EXPECT_TRUE(near(h.pixel({10, 10}), kRed));
}

TEST(Mouse, MoveReportsTheHeldButtonAndFollowsThePointer) {
    App app;
    std::vector<std::optional<MouseButton>> held;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        return div().id("strip").size(px(50)).on_mouse_move(
            [&](const MouseMoveEvent& e, Window&, App&) { held.push_back(e.pressed_button); });
    }, {200, 100});
    h.render();
    h.mouse_move({10, 10});
    h.mouse_move({20, 10}, Qt::LeftButton);
    h.mouse_move({100, 10}, Qt::LeftButton);  // not over the strip
    h.mouse_move({30, 10}, Qt::RightButton);
    // Only moves over the strip (0..50) reach its listener, so the move to x 100 adds nothing.
    // That leaves three entries: no button, left, right.
    EXPECT_EQ(held, (std::vector<std::optional<MouseButton>>{std::nullopt, MouseButton::Left, MouseButton::Right}));
}

TEST(Mouse, CursorOfTheTopmostHoveredElement) {
    App app;
    Harness h(app, [&](Window&, App&) -> AnyElement {
        // The root fills the 200 by 100 window with a pointing hand, and the 50 by 50 child on top
        // of it shows an I-beam.
        return div().relative().size_full().cursor(Cursor::PointingHand)
            .child(div().id("text").size(px(50)).cursor(Cursor::IBeam));
    }, {200, 100});
    h.render();
    QWindow* w = h.window().native_window();
    h.mouse_move({10, 10});
    EXPECT_EQ(w->cursor().shape(), Qt::IBeamCursor);
    h.mouse_move({100, 10});
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    // x 250 is past the window's width, where no element is hovered and the cursor goes back to
    // the arrow.
    h.mouse_move({250, 10});
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kit
