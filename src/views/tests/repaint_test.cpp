// The window as the screen shows it: every frame is painted over the last one, only where the
// two differ. On every screen, through its animations, the drift and a hover, that looks as a
// frame painted whole looks; and what stands still is not painted again.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <functional>

#include "frame_fixture.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using testing::FrameRig;
namespace screen = launcher::screen;
namespace gs = launcher::game_state;

constexpr kit::Duration kTick = 33'333'333ns;

int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])),
                              std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
    }
    return worst;
}

float area_of(const std::vector<kit::Bounds>& rects) {
    float sum = 0;
    for (const kit::Bounds& r : rects) sum += r.size.width * r.size.height;
    return sum;
}

kit::Bounds extent_of(const std::vector<kit::Bounds>& rects) {
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const kit::Bounds& x : rects) {
        l = std::min(l, x.left()), t = std::min(t, x.top());
        r = std::max(r, x.right()), b = std::max(b, x.bottom());
    }
    return {{l, t}, {r - l, b - t}};
}

update::Manifest manifest(std::string version) {
    update::Manifest m;
    m.version = std::move(version);
    return m;
}

launcher::Screen home(launcher::GameState state) {
    return screen::Home{std::make_shared<const launcher::Session>(launcher::Session{"ada", "s", "d"}),
                        std::move(state)};
}

struct ScreenCase {
    const char* name;
    std::function<launcher::Screen(kit::Instant now)> screen;
    std::function<void(launcher::Launcher&)> more = {};
    kit::Point hover{480, 300};  // somewhere the pointer changes how something looks
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

std::vector<ScreenCase> every_screen() {
    const auto installed = [](launcher::Launcher& l) { l.installed = manifest("1.2"); };
    return {
        {"splash", [](kit::Instant) { return screen::Startup{}; }},
        {"sign-in", [](kit::Instant) { return screen::Door{}; }, {}, {100, 400}},
        {"sign-in-error-busy",
         [](kit::Instant) { return screen::Door{"Wrong username or password.", true}; }},
        {"create-account",
         [](kit::Instant) { return screen::Door{{}, false, launcher::AccountMode::CreateAccount}; }},
        {"forgot-password",
         [](kit::Instant) { return screen::Door{{}, false, launcher::AccountMode::Recover}; }},
        {"recovery-code",
         [](kit::Instant) { return screen::RecoveryCode{"ABCD-EFGH-IJKL-MNOP", nullptr}; },
         {},
         {300, 420}},
        {"home-checking", [](kit::Instant) { return home(gs::Checking{}); }},
        {"home-ready", [](kit::Instant) { return home(gs::Ready{}); }, installed, {700, 538}},
        {"home-offer",
         [](kit::Instant) {
             return home(gs::UpdateAvailable{std::make_shared<const update::Manifest>(manifest("1.3"))});
         }},
        {"home-busy",
         [](kit::Instant now) {
             return home(gs::Busy{"INSTALLING", 200 << 20,
                                  std::make_shared<std::atomic<std::uint64_t>>(50 << 20), now - 10s});
         },
         installed},
        {"home-failed", [](kit::Instant) { return home(gs::Failed{"Can't reach the Vorn server."}); },
         installed},
        {"home-menus-open", [](kit::Instant) { return home(gs::Ready{}); },
         [](launcher::Launcher& l) {
             l.installed = manifest("1.2");
             l.account_menu_open = l.game_menu_open = true;
         },
         {700, 430}},
    };
}

class EveryScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreen, LooksAsAFramePaintedWhole) {
    const ScreenCase& c = GetParam();
    FrameRig rig(c.screen(kit::Clock::now()));
    if (c.more) rig.change(c.more);
    QImage kept;
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        if (step == 10) rig.harness().mouse_move(c.hover);
        if (step == 16) rig.harness().mouse_move({1, 599});
        // The drift stands still while the pointer comes and goes, as behind an inactive window.
        if (step < 10 || step > 16) {
            kit::Entity<Drift> drift = rig.launcher().drift;
            drift.update(rig.app(), [](Drift& d, kit::Context<Drift>& cx) {
                d.time += 1 / 30.f;
                cx.notify();
            });
        }
        rig.advance(kTick);
        rig.window().render_changes_into(kept);
        const QImage whole = rig.window().render_to_image();
        // The drift's sprites are pictures turned and scaled: Qt samples them from where the
        // painted area starts on each row, which can round a level apart.
        ASSERT_EQ(max_difference(kept, whole), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(every_screen()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Once the entrance has played: with the drift's clock standing still (the window inactive)
// the home screen paints nothing, and the splash only its wordmark and bar; with the drift
// moving, the sprites' places and little else.
TEST(Repaint, WhatStandsStillIsNotPaintedAgain) {
    FrameRig splash(screen::Startup{});
    FrameRig rest(home(gs::Ready{}));
    rest.change([](launcher::Launcher& l) { l.installed = manifest("1.2"); });
    QImage splash_image, rest_image;
    for (FrameRig* rig : {&splash, &rest}) {
        QImage& image = rig == &splash ? splash_image : rest_image;
        rig->window().render_changes_into(image);  // the entrance starts
        rig->advance(1s);
        rig->window().render_changes_into(image);
    }

    EXPECT_TRUE(rest.window().render_changes_into(rest_image).empty());
    for (int step = 0; step < 40; ++step) {
        splash.advance(kTick);
        const std::vector<kit::Bounds> painted = splash.window().render_changes_into(splash_image);
        ASSERT_FALSE(painted.empty());
        // The wordmark (282 px wide) breathing above the 180 px track, and the sprites that
        // touch it.
        EXPECT_LE(extent_of(painted).size.width, 290);
        EXPECT_LE(area_of(painted), 0.1f * 960 * 600);
    }

    for (int step = 0; step < 30; ++step) {
        kit::Entity<Drift> drift = rest.launcher().drift;
        drift.update(rest.app(), [](Drift& d, kit::Context<Drift>& cx) {
            d.time += 1 / 30.f;
            cx.notify();
        });
        rest.advance(kTick);
        EXPECT_LE(area_of(rest.window().render_changes_into(rest_image)), 0.2f * 960 * 600);
    }
}

}  // namespace
}  // namespace vorn::views
