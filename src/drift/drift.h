// The animated background: an entity holding only an animation clock, advanced by its own
// timer about thirty times a second while the window is active, and drawn from that clock alone.
// While the window is inactive the clock stands still and the timer does not run at all.
#pragma once

#include <chrono>

#include "kit/canvas.h"
#include "kit/context.h"
#include "kit/element.h"
#include "kit/executor.h"
#include "kit/window.h"

namespace vorn {

struct Drift {
    // When the clock was last advanced, or the window last became active.
    kit::Instant last_tick;
    // drift_tick_task while the window is active; dropping the Drift ends it.
    kit::Task tick_task;
    // Starts and stops the tick task as the window becomes active and inactive.
    kit::Subscription activation;
    // Animation seconds: 0 at creation, only ever growing.
    float time = 0;

    // The clock starts now, at 0; it ticks on `window` while that is active.
    static Drift make(kit::Window& window, kit::Context<Drift>& cx);

    // drift_render: a canvas over the whole parent, painting the sprites at the current time.
    kit::AnyElement render(kit::Window& window, kit::Context<Drift>& cx);
};

// 33.333 ms: about thirty redraws a second.
inline constexpr kit::Duration drift_tick_interval{33'333'000};
// The most one tick adds to the clock, so a stall does not make the sprites jump.
inline constexpr float drift_max_step = 0.1f;

// Ticks the Drift every drift_tick_interval while the window and the entity exist.
kit::Task drift_tick_task(kit::Window& window, kit::Context<Drift>& cx);

// One tick at `now`: while the window is active, the clock advances by the time since the last
// tick (at most drift_max_step) and the Drift redraws; either way the tick time becomes `now`,
// so an inactive spell adds nothing.
void drift_tick(Drift& drift, kit::Instant now, bool window_active, kit::Context<Drift>& cx);

// The window became active or inactive at `now`. Ticks while inactive would only move the tick
// time along, so the task stops; becoming active moves the tick time to `now` and starts it
// again, and the first tick adds the time since, as it would have after an inactive tick.
void drift_activation(Drift& drift, kit::Instant now, kit::Window& window, kit::Context<Drift>& cx);

// The canvas drift_render returns, for a given time.
kit::Canvas drift_render(float time);

}  // namespace vorn
