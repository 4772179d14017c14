// The home screen of a Launcher record in a headless 960 × 600 window, on a plain dark page
// with the window's text defaults, and with a clock the test moves by hand. No job starts
// unless the test runs one; a job that talks to the server finds it refusing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "kit/harness.h"
#include "launcher/launcher.h"
#include "theme/palette.h"
#include "views/screens.h"
#include "views_app.h"

namespace vorn::views::testing {

class HomeRig {
public:
    explicit HomeRig(launcher::GameState state, std::optional<update::Manifest> installed = {},
                     std::string username = "ada") {
        app_.set_clock([this] { return now_; });
        launcher_ = app_.new_entity<launcher::Launcher>([&](kit::Context<launcher::Launcher>& cx) {
            launcher::Launcher l;
            l.make_fields(cx);
            l.screen =
                launcher::screen::Home{std::make_shared<const launcher::Session>(launcher::Session{
                                           std::move(username), "session", "device"}),
                                       std::move(state)};
            l.installed = std::move(installed);
            // A server that refuses at once, and no data folder.
            auto config = std::make_shared<launcher::Config>();
            config->base_url = "https://127.0.0.1:9";
            config->time_limit = std::chrono::seconds(5);
            l.host.config = std::move(config);
            l.host.env = [](const char*) -> std::optional<std::string> { return std::nullopt; };
            l.host.running_executable = [] { return std::optional<std::filesystem::path>(); };
            return l;
        });
        harness_ = std::make_unique<kit::Harness>(
            app_, [this](kit::Window& window, kit::App& app) -> kit::AnyElement {
                kit::AnyElement content;
                launcher_.update(app, [&](launcher::Launcher& l, LauncherContext& cx) {
                    content = render_home(l, window, cx);
                });
                return kit::div()
                    .size_full()
                    .bg(theme::palette::window_bg)
                    .text_color(theme::palette::white)
                    .font_family("Barlow")
                    .child(std::move(content));
            });
    }

    kit::App& app() { return app_; }
    kit::Harness& harness() { return *harness_; }
    kit::Entity<launcher::Launcher>& entity() { return launcher_; }
    const launcher::Launcher& launcher() { return launcher_.read(app_); }
    const launcher::GameState& state() {
        return std::get<launcher::screen::Home>(launcher().screen).state;
    }
    void change(const std::function<void(launcher::Launcher&)>& fn) {
        launcher_.update(app_, [&](launcher::Launcher& l, LauncherContext& cx) {
            fn(l);
            cx.notify();
        });
    }
    void advance(std::chrono::nanoseconds by) { now_ += by; }
    kit::Instant now() const { return now_; }
    const QImage& render(std::string_view name = {}) { return harness_->render(name); }
    std::optional<kit::Bounds> bounds(const kit::ElementId& id) { return harness_->bounds(id); }
    std::vector<std::string> painted_in(kit::Bounds area) { return harness_->painted_in(area); }

private:
    kit::Instant now_ = kit::Clock::now();
    ViewsApp app_;
    kit::Entity<launcher::Launcher> launcher_;
    std::unique_ptr<kit::Harness> harness_;
};

}  // namespace vorn::views::testing
