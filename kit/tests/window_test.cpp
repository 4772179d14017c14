// Windows: options, activation observers, closing, and drawing only when asked, at most once
// per refresh of the display.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "kit/harness.h"
#include "kit/kit.h"

namespace kit {
namespace {

struct Root {
    AnyElement render(Window&, Context<Root>&) { return div().size_full(); }
};

// Asks for frames for ever while `animating`.
// Asks for the next frame as long as it animates.
struct Pulse {
    const bool* animating;
    AnyElement render(Window& window, Context<Pulse>&) {
        if (*animating) window.request_animation_frame();
        return div().id("box").size_full();
    }
};

struct Loop {
    AnyElement render(Window&, Context<Loop>&) {
        return div().id("box").size_full().with_animation(
            "loop", Animation(std::chrono::seconds(1)).repeat(), [](Div d, float) { return d; });
    }
};

TEST(Window, OpensWithItsOptions) {
    App app;
    WindowOptions options;
    options.size = {320, 200};
    options.resizable = false;
    options.title = "Example";
    options.decorations = WindowDecorations::Client;
    auto w = app.open_window(options, [](Window&, App& a) { return a.new_entity<Root>([](Context<Root>&) { return Root{}; }); });
    ASSERT_TRUE(w);
    QWindow* q = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows())
        if (candidate->title() == "Example") q = candidate;
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(q->minimumSize(), QSize(320, 200));
    EXPECT_EQ(q->maximumSize(), QSize(320, 200));
    EXPECT_EQ((*w)->viewport_size(), (Size{320, 200}));
    EXPECT_EQ((*w)->decorations(), WindowDecorations::Client);
}

TEST(Window, ActivationObserversSeeTheNewFlagAndDropThemselves) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement { return div(); }, {10, 10});
    std::vector<bool> seen;
    int calls = 0;
    h.window().observe_activation([&](Window& w, App&) { seen.push_back(w.is_window_active()); return true; }).detach();
    h.window().observe_activation([&](Window&, App&) { return ++calls < 1; }).detach();
    h.window().set_active_for_testing(true);
    h.window().set_active_for_testing(true);  // no change, no call
    h.window().set_active_for_testing(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(calls, 1);
}

TEST(Window, ClosingTellsTheClosedObserversAndForgetsTheWindow) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement { return div(); }, {10, 10});
    const WindowId id = h.window().id();
    int closed = 0;
    app.on_window_closed([&](App&) { ++closed; return true; }).detach();
    h.window().remove_window();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(app.window(id), nullptr);
}

TEST(Window, TheHarnessClosesItsWindowWhenDestroyed) {
    App app;
    int closed = 0;
    app.on_window_closed([&](App&) {
           ++closed;
           return true;
       })
        .detach();
    {
        Harness h(app, [](Window&, App&) -> AnyElement { return div(); }, {10, 10});
        EXPECT_EQ(app.windows().size(), 1u);
    }
    EXPECT_TRUE(app.windows().empty());
    EXPECT_EQ(closed, 1);
    {
        Harness h(app, [](Window&, App&) -> AnyElement { return div(); }, {10, 10});
        h.window().remove_window();
    }
    EXPECT_EQ(closed, 2) << "a window the test closed is not closed again";
}

TEST(Window, DrawsOnlyWhenAskedAndCoalescesRequests) {
    App app;
    WindowOptions options;
    options.size = {50, 50};
    auto w = app.open_window(options, [](Window&, App& a) { return a.new_entity<Root>([](Context<Root>&) { return Root{}; }); });
    ASSERT_TRUE(w);
    Window& window = **w;
    ASSERT_TRUE(run_until([&] { return window.frame_count() > 0 && !window.redraw_pending(); }));
    const auto settled = window.frame_count();
    run_until([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(window.frame_count(), settled) << "an idle window draws nothing";

    window.refresh();
    window.refresh();
    ASSERT_TRUE(run_until([&] { return !window.redraw_pending(); }));
    run_until([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(window.frame_count(), settled + 1);
}

// Counted against the app's clock: whatever asks for frames (a view that asks after every
// frame, a state change right after a frame), the window draws at most one per refresh
// interval, and a request after a quiet spell draws at once.
TEST(Window, FramesArePacedToTheDisplayRefresh) {
    using namespace std::chrono_literals;
    App app;
    Instant now = Clock::now();
    app.set_clock([&] { return now; });
    bool animating = true;
    WindowOptions options;
    options.size = {50, 50};
    auto w = app.open_window(options, [&](Window&, App& a) {
        return a.new_entity<Pulse>([&](Context<Pulse>&) { return Pulse{&animating}; });
    });
    ASSERT_TRUE(w);
    Window& window = **w;
    const Duration interval = window.frame_interval();
    EXPECT_GT(interval, 1ms);
    EXPECT_LE(interval, 50ms);
    const auto idle = [] { run_until([] { return false; }, 40ms); };
    ASSERT_TRUE(run_until([&] { return window.frame_count() > 0; }));
    idle();

    for (int i = 0; i < 4; ++i) {
        const auto frames = window.frame_count();
        idle();
        EXPECT_EQ(window.frame_count(), frames) << "a frame sooner than the display shows it";
        now += interval - 1ns;
        idle();
        EXPECT_EQ(window.frame_count(), frames);
        now += 1ns;
        ASSERT_TRUE(run_until([&] { return window.frame_count() == frames + 1; })) << i;
    }

    animating = false;
    now += interval;
    ASSERT_TRUE(run_until([&] { return !window.redraw_pending(); }));
    const auto still = window.frame_count();
    window.refresh();
    idle();
    EXPECT_EQ(window.frame_count(), still) << "a change right after a frame waits for the next";
    now += interval;
    ASSERT_TRUE(run_until([&] { return window.frame_count() == still + 1; }));
    now += 1s;
    window.refresh();
    EXPECT_TRUE(run_until([&] { return window.frame_count() == still + 2; }))
        << "after a quiet spell a change draws without waiting for the clock";
}

// A repeating animation draws about 30 frames a second, not one a refresh; a frame drawn sooner
// for another reason takes the place of the one it asked for.
TEST(Window, RepeatingAnimationsAreDrawnThirtyTimesASecond) {
    using namespace std::chrono_literals;
    App app;
    Instant now = Clock::now();
    app.set_clock([&] { return now; });
    WindowOptions options;
    options.size = {50, 50};
    auto w = app.open_window(options, [](Window&, App& a) { return a.new_entity<Loop>([](Context<Loop>&) { return Loop{}; }); });
    ASSERT_TRUE(w);
    Window& window = **w;
    ASSERT_GT(repeating_frame_interval, 2 * window.frame_interval()) << "the display must refresh faster than that";
    const auto idle = [] { run_until([] { return false; }, 40ms); };
    ASSERT_TRUE(run_until([&] { return window.frame_count() > 0; }));
    idle();
    for (int i = 0; i < 3; ++i) {
        const auto frames = window.frame_count();
        now += repeating_frame_interval - 1ns;
        idle();
        EXPECT_EQ(window.frame_count(), frames) << "a frame sooner than the loop asked";
        EXPECT_TRUE(window.redraw_pending());
        now += 1ns;
        ASSERT_TRUE(run_until([&] { return window.frame_count() == frames + 1; })) << i;
    }

    now += 20ms;  // past one refresh, before the loop's frame
    window.refresh();
    const auto refreshed = window.frame_count();
    ASSERT_TRUE(run_until([&] { return window.frame_count() == refreshed + 1; }));
    now += repeating_frame_interval - 1ns;
    idle();
    EXPECT_EQ(window.frame_count(), refreshed + 1) << "the loop counts from the frame drawn in between";
    now += 1ns;
    EXPECT_TRUE(run_until([&] { return window.frame_count() == refreshed + 2; }));
}

}  // namespace
}  // namespace kit
