// The Drift's clock and its picture: the clock moves only while the window is active, by at
// most 0.1 s a tick, and the same clock reading always paints the same pixels.
#include "drift/drift.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "drift/paint.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "theme/palette.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

class DriftTest : public ::testing::Test {
protected:
    DriftTest()
        : harness_(app_, [this](kit::Window&, kit::App&) -> kit::AnyElement {
              kit::Div root = kit::div().size_full().bg(theme::palette::window_bg);
              if (drift_) root.child(*drift_);
              return root;
          }) {
        app_.set_clock([this] { return now_; });
        drift_ = app_.new_entity<Drift>(
            [&](kit::Context<Drift>& cx) { return Drift::make(harness_.window(), cx); });
    }

    float time() { return drift_->read(app_).time; }
    void tick(kit::Duration after_start, bool active) {
        drift_->update(app_, [&](Drift& d, kit::Context<Drift>& cx) {
            drift_tick(d, start_ + after_start, active, cx);
        });
    }

    kit::Instant start_ = kit::Clock::now();
    kit::Instant now_ = start_;
    kit::App app_;
    std::optional<kit::Entity<Drift>> drift_;
    kit::Harness harness_;
};

TEST_F(DriftTest, ClockStandsStillWhileInactiveAndResumesWithoutAJump) {
    EXPECT_EQ(time(), 0);
    EXPECT_EQ(drift_->read(app_).last_tick, start_);
    tick(33'333'000ns, true);
    EXPECT_FLOAT_EQ(time(), 0.033333f);
    // A minute away: ticks go on, the clock does not.
    tick(10s, false);
    tick(60s, false);
    EXPECT_FLOAT_EQ(time(), 0.033333f);
    EXPECT_EQ(drift_->read(app_).last_tick, start_ + 60s);
    // Back: the first tick adds only the time since the previous (inactive) tick.
    tick(60s + 40ms, true);
    EXPECT_FLOAT_EQ(time(), 0.073333f);
}

TEST_F(DriftTest, AStallAddsAtMostATenthOfASecond) {
    tick(5s, true);
    EXPECT_FLOAT_EQ(time(), 0.1f);
    tick(5s + 1500ms, true);
    EXPECT_FLOAT_EQ(time(), 0.2f);
    // A clock reading earlier than the last tick adds nothing.
    tick(4s, true);
    EXPECT_FLOAT_EQ(time(), 0.2f);
    EXPECT_EQ(drift_->read(app_).last_tick, start_ + 4s);
}

TEST_F(DriftTest, TimerAdvancesTheClockOnlyWhileTheWindowIsActive) {
    app_.set_clock([] { return kit::Clock::now(); });
    // Let the platform's own activation of the new window pass first.
    kit::run_until([] { return false; }, 50ms);
    harness_.window().set_active_for_testing(false);
    drift_->update(app_, [](Drift& d, kit::Context<Drift>&) { d.time = 0; });
    // Several ticks' worth of waiting: the clock stays.
    kit::run_until([] { return false; }, 200ms);
    EXPECT_EQ(time(), 0);
    harness_.window().set_active_for_testing(true);
    const kit::Instant active = kit::Clock::now();
    EXPECT_TRUE(kit::run_until([&] { return time() > 0.05f; }, 5s));
    // The clock never runs ahead of real time by more than one capped step (the first tick
    // counts from the last tick, which a busy machine may have delayed).
    const std::chrono::duration<float> real = kit::Clock::now() - active;
    EXPECT_LE(time(), real.count() + drift_max_step);
    // Each tick redraws the window showing the Drift.
    const std::uint64_t frames = harness_.window().frame_count();
    const float now = time();
    EXPECT_TRUE(kit::run_until([&] { return time() > now + 0.05f; }, 5s));
    EXPECT_TRUE(kit::run_until([&] { return harness_.window().frame_count() > frames; }, 5s));
}

// Ticks that would only move the tick time along do not run: nothing wakes the program while
// its window is inactive. Back, the first tick adds one interval, as after an inactive tick.
TEST_F(DriftTest, NoTickRunsWhileTheWindowIsInactive) {
    kit::run_until([] { return false; }, 50ms);
    harness_.window().set_active_for_testing(true);
    EXPECT_TRUE(drift_->read(app_).tick_task.is_pending());
    harness_.window().set_active_for_testing(false);
    EXPECT_FALSE(drift_->read(app_).tick_task.is_pending());

    now_ += 60s;
    harness_.window().set_active_for_testing(true);
    const float before = time();
    now_ += drift_tick_interval;
    ASSERT_TRUE(kit::run_until([&] { return time() > before; }, 5s));
    EXPECT_FLOAT_EQ(time() - before, 0.033333f);
}

// A launcher that starts without the focus: its Drift's timer waits for the first activation,
// and the clock counts from there.
TEST_F(DriftTest, ADriftMadeWhileTheWindowIsInactiveWaitsForItsActivation) {
    kit::Window& window = harness_.window();
    // The platform's own activation of the new window comes first; then the focus goes.
    ASSERT_TRUE(kit::run_until([&] { return window.is_window_active(); }));
    window.set_active_for_testing(false);
    const kit::Entity<Drift> drift =
        app_.new_entity<Drift>([&](kit::Context<Drift>& cx) { return Drift::make(window, cx); });
    const auto read = [&]() -> const Drift& { return drift.read(app_); };
    EXPECT_FALSE(read().tick_task.is_pending());
    // A timer of the same interval started after the Drift fires after its first tick would.
    bool witnessed = false;
    const kit::Task witness = app_.after(drift_tick_interval, [&](kit::App&) { witnessed = true; });
    now_ += 60s;
    ASSERT_TRUE(kit::run_until([&] { return witnessed; }));
    EXPECT_EQ(read().last_tick, start_) << "a tick ran while the window was inactive";
    EXPECT_EQ(read().time, 0);

    window.set_active_for_testing(true);
    EXPECT_TRUE(read().tick_task.is_pending());
    now_ += drift_tick_interval;
    ASSERT_TRUE(kit::run_until([&] { return read().time > 0; }));
    EXPECT_FLOAT_EQ(read().time, 0.033333f);
}

QImage drift_frame(kit::Harness& harness, std::string_view name = {}) {
    return harness.render(name).copy();
}

TEST_F(DriftTest, SameClockReadingPaintsTheSamePixels) {
    const auto render_at = [&](float t, std::string_view name = {}) {
        drift_->update(app_, [&](Drift& d, kit::Context<Drift>&) { d.time = t; });
        return drift_frame(harness_, name);
    };
    const QImage first = render_at(12.5f, "drift-960x600-at-12.5s");
    const QImage other = render_at(40, "drift-960x600-at-40s");
    const QImage again = render_at(12.5f);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Something is drawn besides the window's colour.
    const kit::Pixel ground{14, 17, 23, 255};
    int sprite_pixels = 0;
    for (int y = 0; y < first.height(); y += 3)
        for (int x = 0; x < first.width(); x += 3)
            sprite_pixels += kit::Pixel{std::uint8_t(qRed(first.pixel(x, y))),
                                        std::uint8_t(qGreen(first.pixel(x, y))),
                                        std::uint8_t(qBlue(first.pixel(x, y))), 255} != ground;
    EXPECT_GT(sprite_pixels, 500);
}

TEST(DriftCanvas, PaintsUnderTheElementsOpacity) {
    kit::App app;
    float opacity = 1;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return kit::div()
            .size_full()
            .bg(kit::black())
            .child(kit::div().size_full().opacity(opacity).child(drift_render(20)));
    });
    const QImage full = harness.render().copy();
    opacity = 0.5f;
    const QImage half = harness.render("drift-at-half-opacity").copy();
    // Pixels in the far layer's colours lie on the black ground, so at half opacity they show
    // half their colour, unless two far sprites overlap there (the upper then shows over half of
    // the lower): nearly all of them must be halved.
    std::vector<QRgb> far;
    for (const DriftFill& fill : drift_layer_fills(0, 20, {{0, 0}, {960, 600}}, drift_sprites())) {
        const kit::Rgba c = kit::to_rgba(fill.colour);
        far.push_back(qRgb(int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                           int(std::lround(c.b * 255))));
    }
    const auto close = [](QRgb a, double r, double g, double b, double tolerance) {
        return std::abs(qRed(a) - r) <= tolerance && std::abs(qGreen(a) - g) <= tolerance &&
               std::abs(qBlue(a) - b) <= tolerance;
    };
    int checked = 0, halved = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QRgb f = full.pixel(x, y);
            if (!std::any_of(far.begin(), far.end(),
                             [&](QRgb c) { return close(f, qRed(c), qGreen(c), qBlue(c), 1); }))
                continue;
            ++checked;
            halved += close(half.pixel(x, y), qRed(f) / 2.0, qGreen(f) / 2.0, qBlue(f) / 2.0, 1.5);
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(halved, checked * 9 / 10);
}

}  // namespace
}  // namespace vorn
