// Entities: handles, notify and redraw, observers, views and element state.
#include <gtest/gtest.h>

#include "kit/harness.h"
#include "kit/kit.h"

// Declares listening::Ping, the action Clicker handles and the test dispatches.
KIT_ACTIONS(listening, Ping);

namespace kit {
namespace {

struct Counter {
    int value = 0;
};

// The view reads its counter while rendering, and the bar's width in px is the counter's value.
// The test relies on that read to tie the counter's notify to the window.
struct CounterView {
    Entity<Counter> counter;
    int renders = 0;
    AnyElement render(Window&, Context<CounterView>& cx) {
        ++renders;
        const int v = counter.read(cx).value;
        return div().id("bar").height(px(10)).width(px(static_cast<float>(v)));
    }
};

TEST(Entity, WeakHandleStopsWorkingOnceTheLastStrongHandleGoes) {
    App app;
    auto e = app.new_entity<Counter>([](Context<Counter>&) { return Counter{1}; });
    WeakEntity<Counter> weak = e.downgrade();
    // update returns whether the entity was still alive to run the callback.
    EXPECT_TRUE(weak.update(app, [](Counter& c, Context<Counter>&) { ++c.value; }));
    EXPECT_EQ(e.read(app).value, 2);
    // Assigning an empty handle gives up the last strong reference.
    e = {};
    EXPECT_FALSE(weak.update(app, [](Counter& c, Context<Counter>&) { ++c.value; }));
    EXPECT_FALSE(weak.upgrade());
}

TEST(Entity, ContextKnowsItsOwnEntityWhileBuilding) {
    App app;
    WeakEntity<Counter> seen;
    auto e = app.new_entity<Counter>([&](Context<Counter>& cx) {
        // Even inside its constructor callback, the context can hand out a weak handle to the
        // entity being built.
        seen = cx.weak_entity();
        return Counter{};
    });
    EXPECT_EQ(seen.upgrade()->id(), e.id());
}

TEST(Entity, NotifyRedrawsTheWindowThatShowedItAndCallsObservers) {
    App app;
    auto counter = app.new_entity<Counter>([](Context<Counter>&) { return Counter{20}; });
    auto other = app.new_entity<Counter>([](Context<Counter>&) { return Counter{}; });
    Entity<CounterView> view;
    Harness h(app, [&](Window&, App& a) -> AnyView {
        view = a.new_entity<CounterView>([&](Context<CounterView>&) { return CounterView{counter}; });
        return view;
    }, {200, 50});
    h.render();
    // The width is 20 because the counter started at 20.
    EXPECT_EQ(h.bounds("bar")->size.width, 20);

    int observed = 0;
    auto watcher = app.new_entity<Counter>([](Context<Counter>&) { return Counter{}; });
    // observe returns a Subscription, and the observer stays active only while that value is held.
    Subscription sub = watcher.update(app, [&](Counter&, Context<Counter>& cx) {
        return cx.observe(counter, [&](Counter&, const Entity<Counter>& c, Context<Counter>& cx2) { observed = c.read(cx2).value; });
    });

    other.update(app, [](Counter& c, Context<Counter>& cx) { ++c.value; cx.notify(); });
    // `other` was never read by any render of this window, so notifying it schedules nothing.
    EXPECT_FALSE(h.window().redraw_pending()) << "the window never showed `other`";
    EXPECT_EQ(observed, 0);

    counter.update(app, [](Counter& c, Context<Counter>& cx) { c.value = 40; cx.notify(); });
    EXPECT_TRUE(h.window().redraw_pending());
    // The observer has already run with the new value by the time update returns.
    EXPECT_EQ(observed, 40);
    ASSERT_TRUE(run_until([&] { return !h.window().redraw_pending(); }));
    h.render();
    EXPECT_EQ(h.bounds("bar")->size.width, 40);

    // Dropping the subscription stops further observer calls, so observed stays at 40.
    sub = {};
    counter.update(app, [](Counter& c, Context<Counter>& cx) { c.value = 50; cx.notify(); });
    EXPECT_EQ(observed, 40);
}

TEST(Entity, KeyedStateIsKeptWhileRenderedAndDroppedWhenNot) {
    App app;
    bool show = true;
    std::optional<Entity<Counter>> last;
    int created = 0;
    Harness h(app, [&](Window& w, App& a) -> AnyElement {
        if (show) {
            // The same key returns the same entity on each render that asks for it. The callback
            // runs only when the key has no state yet.
            last = w.use_keyed_state<Counter>("armed", a, [&](Context<Counter>&) { ++created; return Counter{}; });
        }
        return div();
    }, {10, 10});
    h.render();
    const EntityId first = last->id();
    h.render();
    EXPECT_EQ(last->id(), first);
    EXPECT_EQ(created, 1);
    show = false;
    h.render();
    // The window drops the keyed state after two renders without the call, so the next call with
    // this key builds a new entity.
    h.render();
    show = true;
    last.reset();
    h.render();
    EXPECT_EQ(created, 2);
}

// Every instance uses the same ids: for its keyed state, its animation and its pressed style,
// either in place or inside an overlay it declares.
struct Ring {
    // Chooses whether the ring is drawn in place or inside a deferred, anchored overlay.
    bool overlay = false;
    // Holds the id of the keyed state from the last render, so two instances can be compared.
    EntityId state = 0;
    AnyElement render(Window& window, Context<Ring>& cx) {
        state =
            window
                .use_keyed_state<Counter>("count", cx, [](Context<Counter>&) { return Counter{}; })
                .id();
        AnyElement ring =
            div()
                .id("ring")
                .size(px(40))
                .bg(to_hsla(rgba8(255, 0, 0)))
                .active([](StyleRefinement& s) { s.bg(to_hsla(rgba8(0, 0, 255))); })
                .with_animation("fade", Animation(std::chrono::milliseconds(100)),
                                [](Div d, float t) { return std::move(d).opacity(t); });
        if (!overlay) return ring;
        return div().size(px(40)).child(deferred(anchored().child(std::move(ring))));
    }
};

TEST(Entity, TwoViewsUsingOneIdKeepTheirStateApart) {
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "inside overlays" : "in place");
        App app;
        Instant now{};
        app.set_clock([&] { return now; });
        auto a = app.new_entity<Ring>([&](Context<Ring>&) { return Ring{overlay}; });
        auto b = app.new_entity<Ring>([&](Context<Ring>&) { return Ring{overlay}; });
        bool show_b = false;
        Harness h(app,
                  [&](Window&, App&) -> AnyElement {
                      // b is placed at x 50..90, 40 px plus a 10 px gap to the right of a. An
                      // empty AnyElement takes its place until b is shown.
                      return div().flex_row().gap(px(10)).child(a).child(show_b ? AnyElement(b)
                                                                                : AnyElement());
                  },
                  {100, 50});
        h.render();
        now += std::chrono::milliseconds(50);
        show_b = true;
        h.render(overlay ? "view_scoped_ids_fading_overlay" : "view_scoped_ids_fading");
        // a started fading at time 0, so at 50 ms of 100 ms it has opacity 0.5: red 255 × 0.5 ≈
        // 128.
        EXPECT_TRUE(near(h.pixel({20, 20}), {128, 0, 0, 255}))
            << "the first view's fade is half way";
        EXPECT_TRUE(near(h.pixel({70, 20}), {0, 0, 0, 255})) << "the second view's fade starts now";
        EXPECT_NE(a.read(app).state, b.read(app).state);

        // Now a is at 150 ms and b at 100 ms, so both fades are done and both draw full red.
        now += std::chrono::milliseconds(100);
        h.render();
        h.mouse_down({20, 20});
        h.render(overlay ? "view_scoped_ids_pressed_overlay" : "view_scoped_ids_pressed");
        // The pressed style turns only the pressed ring blue.
        EXPECT_TRUE(near(h.pixel({20, 20}), {0, 0, 255, 255}));
        EXPECT_TRUE(near(h.pixel({70, 20}), {255, 0, 0, 255}))
            << "pressing one view's element pressed the other's";
        h.mouse_up({20, 20});
        const EntityId kept = a.read(app).state;
        h.render();
        EXPECT_EQ(a.read(app).state, kept) << "ids stay the same from frame to frame";
    }
}

// A view whose listeners all reach it through cx.listener.
struct Clicker {
    // Each instance creates its own focus handle. track_focus ties it to the button so a press can
    // focus it.
    FocusHandle focus = FocusHandle::create();
    int clicks = 0, presses = 0, pings = 0;
    AnyElement render(Window&, Context<Clicker>& cx) {
        return div()
            .id("button")
            .size(px(50))
            .track_focus(focus)
            .on_click(cx.listener([](Clicker& c, const ClickEvent&, Window&, Context<Clicker>& cx) {
                ++c.clicks;
                cx.notify();
            }))
            .on_mouse_down(MouseButton::Left,
                           cx.listener([](Clicker& c, const MouseDownEvent&, Window&,
                                          Context<Clicker>&) { ++c.presses; }))
            .on_action<listening::Ping>(cx.listener(
                [](Clicker& c, const listening::Ping&, Window&, Context<Clicker>&) { ++c.pings; }));
    }
};

// The clicker is created inside the render callback; the handle kept here lets the test read its
// counts.
TEST(Entity, ListenersReachTheirEntityWeaklyAndDoNothingOnceItIsGone) {
    App app;
    Entity<Clicker> clicker;
    Harness h(app,
              [&](Window&, App& a) -> AnyView {
                  clicker = a.new_entity<Clicker>([](Context<Clicker>&) { return Clicker{}; });
                  return clicker;
              },
              {100, 100});
    h.render();
    // A click delivers one mouse down and one click, raising presses and clicks by one each.
    h.click({10, 10});
    h.render();  // the press focused the button: it is on the focus path now
    // dispatch_action returns true because the focused button's on_action took the action.
    EXPECT_TRUE(h.window().dispatch_action(listening::Ping{}));
    EXPECT_EQ(clicker.read(app).clicks, 1);
    EXPECT_EQ(clicker.read(app).presses, 1);
    EXPECT_EQ(clicker.read(app).pings, 1);

    int calls = 0;
    auto counter = app.new_entity<Counter>([](Context<Counter>&) { return Counter{}; });
    WeakEntity<Counter> weak = counter.downgrade();
    std::function<void(const ClickEvent&, Window&, App&)> listener =
        counter.update(app, [&](Counter&, Context<Counter>& cx) {
            return cx.listener([&](Counter& c, const ClickEvent&, Window&, Context<Counter>&) {
                ++c.value;
                ++calls;
            });
        });
    // Building the listener does not call it.
    EXPECT_EQ(counter.read(app).value, 0);
    listener(ClickEvent{}, h.window(), app);
    EXPECT_EQ(calls, 1);
    counter = {};
    EXPECT_FALSE(weak.alive()) << "the listener holds no strong handle";
    // Once the entity is gone, calling the listener does nothing, so calls stays at 1.
    listener(ClickEvent{}, h.window(), app);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kit
