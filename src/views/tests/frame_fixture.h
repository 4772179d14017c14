// A Launcher in a headless 960 × 600 window drawn by the real frame, with a clock the test
// moves by hand. The Launcher is made as a record, not by its constructor: no job starts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "drift/drift.h"
#include "field/field.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "launcher/launcher.h"
#include "theme/fonts.h"
#include "views/assets.h"
#include "views/launcher_window.h"

namespace vorn::views::testing {

// The Drift as the Launcher makes it, its tick task running on the test's clock.
inline kit::Entity<Drift> make_drift(kit::Window& window, kit::Context<launcher::Launcher>& cx) {
    return cx.new_entity<Drift>([&](kit::Context<Drift>& dcx) { return Drift::make(window, dcx); });
}

class FrameRig {
public:
    explicit FrameRig(launcher::Screen screen, kit::WindowOptions options = client_side())
        : app_([assets = Assets{}](std::string_view path) { return assets.load(path); }) {
        app_.set_clock([this] { return now_; });
        std::vector<std::span<const std::uint8_t>> fonts;
        for (const theme::BuiltinFont& font : theme::builtin_fonts()) fonts.push_back(font.bytes);
        if (!app_.register_fonts(fonts)) ADD_FAILURE() << "the built-in fonts do not load";
        harness_ = std::make_unique<kit::Harness>(
            app_,
            [&](kit::Window& window, kit::App& app) -> kit::AnyView {
                launcher_ =
                    app.new_entity<launcher::Launcher>([&](kit::Context<launcher::Launcher>& cx) {
                        launcher::Launcher l;
                        l.make_fields(cx);
                        l.drift = make_drift(window, cx);
                        l.screen = std::move(screen);
                        return l;
                    });
                return launcher_;
            },
            kit::Size{960, 600}, options);
    }

    static kit::WindowOptions client_side() {
        kit::WindowOptions options;
        options.decorations = kit::WindowDecorations::Client;
        return options;
    }

    kit::App& app() { return app_; }
    kit::Harness& harness() { return *harness_; }
    kit::Window& window() { return harness_->window(); }
    const launcher::Launcher& launcher() { return launcher_.read(app_); }
    void change(const std::function<void(launcher::Launcher&)>& fn) {
        launcher_.update(app_, [&](launcher::Launcher& l, kit::Context<launcher::Launcher>& cx) {
            fn(l);
            cx.notify();
        });
    }
    void advance(std::chrono::nanoseconds by) { now_ += by; }
    const QImage& render(std::string_view name = {}) { return harness_->render(name); }

private:
    kit::Instant now_ = kit::Clock::now();
    kit::App app_;
    kit::Entity<launcher::Launcher> launcher_;
    std::unique_ptr<kit::Harness> harness_;
};

// The frame around content of the test's own, on the home screen, with a clock moved by hand.
struct ContentRig {
    explicit ContentRig(std::function<kit::AnyElement()> content) {
        app.set_clock([this] { return now; });
        launcher = app.new_entity<launcher::Launcher>([](kit::Context<launcher::Launcher>&) {
            launcher::Launcher l;
            l.screen = launcher::screen::Home{std::make_shared<const launcher::Session>(),
                                              launcher::game_state::Checking{}};
            return l;
        });
        harness = std::make_unique<kit::Harness>(
            app,
            [this, content](kit::Window& w, kit::App& a) -> kit::AnyView {
                launcher.update(a,
                                [&](launcher::Launcher& l, kit::Context<launcher::Launcher>& cx) {
                                    l.drift = make_drift(w, cx);
                                });
                return a.new_entity<Root>([&](kit::Context<Root>&) { return Root{this, content}; });
            },
            kit::Size{960, 600}, FrameRig::client_side());
    }
    template <class F>
    void change(F fn) {
        launcher.update(app, [&](launcher::Launcher& l, kit::Context<launcher::Launcher>& cx) {
            fn(l);
            cx.notify();
        });
    }

    struct Root {
        ContentRig* rig;
        std::function<kit::AnyElement()> content;
        kit::AnyElement render(kit::Window& w, kit::Context<Root>& cx) {
            return render_frame(rig->launcher.read(cx), w, cx, content());
        }
    };

    kit::Instant start = kit::Clock::now(), now = start;
    kit::App app;
    kit::Entity<launcher::Launcher> launcher;
    std::unique_ptr<kit::Harness> harness;
};

}  // namespace vorn::views::testing
