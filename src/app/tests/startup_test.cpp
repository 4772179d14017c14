// Start-up in a headless window: the fonts, the binding table, the window's options, the first
// frame, and what quits. The server never answers, so the start-up job runs for the whole test.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/window_options.h"
#include "field/field.h"
#include "kit/kit.h"
#include "launcher/launcher.h"
#include "views/assets.h"
#include "vorn_test_support/temp_dir.h"

namespace vorn::app {
namespace {

using launcher::Launcher;
namespace screen = launcher::screen;
namespace game_state = launcher::game_state;

// Accepts connections into its backlog and never answers: a request to it hangs until closed.
class SilentServer {
public:
    // Binding to port zero on the loopback address (addr is zeroed, so sin_port starts at 0) lets
    // the kernel pick a free port, which getsockname reads back into addr.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The kernel completes connections into the backlog of 8 without any accept, so a client's
        // connect succeeds and its TLS handshake then waits for bytes that never come.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(addr.sin_port);
    }
    // Closing the listening socket is what ends requests still waiting on it, which is why the
    // fixture lets go of its window and Launcher before the server goes.
    ~SilentServer() { close(fd_); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

class Startup : public ::testing::Test {
public:
    Startup()
        : app_([assets = views::Assets{}](std::string_view path) { return assets.load(path); }) {}

    // The window and the Launcher go before the server, so the job's request ends at once.
    ~Startup() override {
        // The entity handle is emptied first, then every window is removed; the loop reads
        // windows() afresh each pass because each removal shrinks the list.
        launcher_ = {};
        while (!app_.windows().empty()) app_.windows().front()->remove_window();
    }

    // Each call builds a new Config aimed at the silent server; the 60-second limit is far beyond
    // a test's length, so the start-up request is still pending when the test ends.
    launcher::Host host() {
        auto config = std::make_shared<launcher::Config>();
        config->base_url = server_.url();
        config->time_limit = std::chrono::seconds(60);
        return launcher::Host{
            std::move(config),
            [data = data_.path().string()](const char* name) -> std::optional<std::string> {
                // Only XDG_DATA_HOME is answered, with the temporary folder, so the data folder
                // the start-up uses lies inside this test; every other variable reads as unset.
                if (std::string_view(name) == "XDG_DATA_HOME") return data;
                return std::nullopt;
            },
            [] { return std::optional<std::filesystem::path>("/nonexistent/vorn-launcher"); },
        };
    }

    // Start-up must succeed and open exactly one window, whose first frame is drawn here so every
    // later check sees a rendered state.
    void start() {
        auto started = app_startup(app_, host());
        ASSERT_TRUE(started) << started.error().what << ": " << started.error().error;
        launcher_ = *started;
        ASSERT_EQ(app_.windows().size(), 1u);
        window().render_to_image();
    }
    kit::Window& window() { return *app_.windows().front(); }
    const Launcher& launcher() { return launcher_.read(app_); }
    template <class F>
    void act(F fn) {
        // The change runs with both the Launcher and its context, and a frame is drawn after it so
        // each test sees its effect as the window would show it.
        launcher_.update(app_, [&](Launcher& l, kit::Context<Launcher>& cx) { fn(l, cx); });
        window().render_to_image();
    }
    bool press(std::string_view keystroke) {
        // Returns whether a binding took the keystroke; callers pass only strings that parse,
        // since the parse result is dereferenced directly.
        const bool taken = window().dispatch_keystroke(*kit::Keystroke::parse(keystroke));
        window().render_to_image();
        return taken;
    }
    void show_home(launcher::GameState state) {
        act([&](Launcher& l, auto&) {
            l.screen = screen::Home{
                std::make_shared<const launcher::Session>(launcher::Session{"ada", "s", "d"}),
                std::move(state)};
        });
    }

    // Members are destroyed in reverse: launcher_, app_, the data folder, then the server, so the
    // listening socket outlives everything that could still hold a connection to it.
    SilentServer server_;
    test_support::TempDir data_;
    kit::App app_;
    kit::Entity<Launcher> launcher_;
};

TEST_F(Startup, RegistersTheBuiltInFonts) {
    start();
    const std::vector<std::string> families = app_.text_system().registered_families();
    for (const char* family : {"Barlow", "Barlow Condensed"})
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << family;
}

TEST_F(Startup, BindsTheKeysInOrder) {
    start();
    struct Row {
        std::string_view keystroke, action;
        std::optional<std::string_view> context;
    };
    // In binding order: the editing keys under the Field context, the form keys under Door, and
    // Quit with no context so it applies anywhere.
    const std::vector<Row> expected = {
        {"backspace", "field::Backspace", "Field"},
        {"delete", "field::Delete", "Field"},
        {"left", "field::Left", "Field"},
        {"right", "field::Right", "Field"},
        {"shift-left", "field::SelectLeft", "Field"},
        {"shift-right", "field::SelectRight", "Field"},
        {"home", "field::Home", "Field"},
        {"end", "field::End", "Field"},
        {"secondary-a", "field::SelectAll", "Field"},
        {"secondary-v", "field::Paste", "Field"},
        {"secondary-c", "field::Copy", "Field"},
        {"secondary-x", "field::Cut", "Field"},
        {"ctrl-cmd-space", "field::ShowCharacterPalette", "Field"},
        {"enter", "launcher::Submit", "Door"},
        {"tab", "launcher::NextField", "Door"},
        {"secondary-q", "app::Quit", std::nullopt},
    };
    const auto& bindings = app_.keymap().bindings();
    ASSERT_EQ(bindings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].action);
        EXPECT_EQ(bindings[i].keystroke(), *kit::Keystroke::parse(expected[i].keystroke));
        EXPECT_EQ(bindings[i].action().name(), expected[i].action);
        const auto& predicate = bindings[i].predicate();
        // A binding has a predicate exactly when a context is expected; only then is its context
        // compared.
        ASSERT_EQ(predicate.has_value(), expected[i].context.has_value());
        if (predicate) {
            EXPECT_EQ(predicate->context(), *expected[i].context);
        }
    }
    // "secondary" is Control here, "cmd" the Super key.
    EXPECT_TRUE(bindings[8].keystroke().modifiers.control);
    EXPECT_TRUE(bindings[12].keystroke().modifiers.control &&
                bindings[12].keystroke().modifiers.platform);
}

TEST_F(Startup, OpensTheWindowAsAsked) {
    start();
    QWindow* w = window().native_window();
    EXPECT_EQ(w->title().toStdString(), "Vorn");
    // Size, minimum and maximum are all 960 by 600, so the window cannot be resized.
    EXPECT_EQ(w->size(), QSize(960, 600));
    EXPECT_EQ(w->minimumSize(), QSize(960, 600));
    EXPECT_EQ(w->maximumSize(), QSize(960, 600));
    EXPECT_TRUE(w->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->type(), Qt::Window);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(window().decorations(), kit::WindowDecorations::Client);
    EXPECT_TRUE(window().window_controls().minimize);
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), kApplicationId);
    const auto options = launcher_window_options();
    EXPECT_EQ(options.app_id, "com.ruvex.vorn.launcher");
    EXPECT_TRUE(options.centered);
    EXPECT_EQ(options.background.a, 1.0f);
}

TEST_F(Startup, FirstFrameShowsTheSplashWithNothingFocused) {
    start();
    // The splash stays because the start-up job's request never gets an answer.
    EXPECT_TRUE(std::holds_alternative<screen::Startup>(launcher().screen));
    EXPECT_FALSE(window().focused());
    EXPECT_FALSE(app_.quit_requested());
}

// "secondary-q" quits wherever the focus is, on every screen, while the start-up job still runs.
TEST(StartupQuit, SecondaryQQuitsEverywhere) {
    // Each case names a situation and puts the Launcher, window and app into it before the
    // keystroke.
    struct Case {
        const char* name;
        std::function<void(Launcher&, kit::Window&, kit::App&)> arrange;
    };
    const std::vector<Case> cases = {
        {"splash, nothing focused", [](Launcher&, kit::Window&, kit::App&) {}},
        {"form, the username field focused",
         [](Launcher& l, kit::Window& w, kit::App& app) {
             l.screen = screen::Door{};
             w.focus(l.username.read(app).focus_handle);
         }},
        {"home, the Launcher focused",
         [](Launcher& l, kit::Window& w, kit::App&) {
             l.screen =
                 screen::Home{std::make_shared<const launcher::Session>(), game_state::Ready{}};
             w.focus(l.focus_handle);
         }},
        {"home while an install runs",
         [](Launcher& l, kit::Window&, kit::App& app) {
             l.screen = screen::Home{
                 std::make_shared<const launcher::Session>(),
                 game_state::Busy{"INSTALLING", 100,
                                  std::make_shared<std::atomic<std::uint64_t>>(0), app.now()}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local subclass gives each case its own fixture, with a fresh server, data folder and
        // app, torn down at the end of the iteration; TestBody is overridden because the base
        // leaves it abstract.
        struct Run : Startup {
            void TestBody() override {}
        } run;
        run.start();
        run.act([&](Launcher& l, auto& cx) { c.arrange(l, run.window(), cx.app()); });
        // Checked before the press, so the quit is shown to come from the keystroke and not from
        // arranging the case.
        EXPECT_FALSE(run.app_.quit_requested());
        EXPECT_TRUE(run.press("secondary-q"));
        EXPECT_TRUE(run.app_.quit_requested());
    }
}

TEST_F(Startup, ClosingTheWindowQuitsWhileTheJobRuns) {
    start();
    // Removing the only window asks the app to quit and leaves the destructor's removal loop
    // nothing to do.
    window().remove_window();
    EXPECT_TRUE(app_.quit_requested());
    EXPECT_TRUE(app_.windows().empty());
}

// Outside the form nothing declares "Door", and with no field focused nothing declares "Field".
TEST_F(Startup, FormAndFieldKeysDoNothingOnTheHomeScreen) {
    start();
    show_home(game_state::Ready{});
    // Focus goes to the Launcher itself, not to any field.
    act([&](Launcher& l, auto&) { window().focus(l.focus_handle); });
    for (std::string_view key :
         {"enter", "tab", "home", "backspace", "secondary-a", "secondary-v", "left"}) {
        // False means no binding took the key: enter and tab need Door, the others need Field.
        EXPECT_FALSE(press(key)) << key;
    }
    EXPECT_TRUE(
        std::holds_alternative<game_state::Ready>(std::get<screen::Home>(launcher().screen).state));
    EXPECT_FALSE(app_.quit_requested());
}

}  // namespace
}  // namespace vorn::app
