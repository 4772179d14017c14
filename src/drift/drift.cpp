// The Drift entity: its clock and its canvas.
#include "drift/drift.h"

#include <algorithm>

#include "drift/paint.h"
#include "theme/canvas.h"

namespace vorn {

Drift Drift::make(kit::Window& window, kit::Context<Drift>& cx) {
    Drift drift;
    // The timer starts only if the window is already active; otherwise the activation observer
    // starts it later.
    if (window.is_window_active()) drift.tick_task = drift_tick_task(window, cx);
    drift.activation = cx.observe_window_activation(
        window, [](Drift& d, kit::Window& w, kit::Context<Drift>& cx) {
            drift_activation(d, cx.app().now(), w, cx);
        });
    // The clock counts from creation, so the first tick adds about one interval.
    drift.last_tick = cx.app().now();
    drift.time = 0;
    return drift;
}

void drift_activation(Drift& drift, kit::Instant now, kit::Window& window, kit::Context<Drift>& cx) {
    if (!window.is_window_active()) {
        // Replacing the task with an empty one drops the timer, so nothing runs while the window
        // is inactive.
        drift.tick_task = kit::Task();
        return;
    }
    // Moving last_tick to now before restarting means the first tick adds only the time since
    // activation, not the inactive spell.
    drift.last_tick = now;
    drift.tick_task = drift_tick_task(window, cx);
}

kit::Task drift_tick_task(kit::Window& window, kit::Context<Drift>& cx) {
    return cx.every(window, drift_tick_interval,
                    [](Drift& drift, kit::Window& window, kit::Context<Drift>& cx) {
                        // The window's active state is read at each tick, so a tick that lands
                        // after deactivation only moves last_tick.
                        drift_tick(drift, cx.app().now(), window.is_window_active(), cx);
                    });
}

void drift_tick(Drift& drift, kit::Instant now, bool window_active, kit::Context<Drift>& cx) {
    if (window_active) {
        float dt = 0;
        // A reading at or before last_tick adds 0, and it still becomes last_tick.
        if (now > drift.last_tick) {
            const auto elapsed = now - drift.last_tick;
            // Whole seconds and the nanosecond remainder are converted separately, so a large
            // count does not lose precision in float. For example, 1.5 s becomes 1 + 0.5.
            const auto seconds = std::chrono::floor<std::chrono::seconds>(elapsed);
            const auto nanos =
                std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
            dt = static_cast<float>(seconds.count()) + static_cast<float>(nanos.count()) / 1e9f;
        }
        // A 5 s stall adds only 0.1.
        drift.time += std::min(dt, drift_max_step);
        cx.notify();
    }
    drift.last_tick = now;
}

kit::Canvas drift_render(float time) {
    return kit::canvas(theme::empty_prepaint,
                       [time](kit::Bounds bounds, kit::Window& window, kit::App&) {
                           paint_drift(time, bounds, window);
                       })
        .absolute()
        .top(kit::px(0))
        .left(kit::px(0))
        .size_full();
}

kit::AnyElement Drift::render(kit::Window&, kit::Context<Drift>&) {
    // Drawn from the clock alone: equal readings paint equal frames.
    return drift_render(time);
}

}  // namespace vorn
