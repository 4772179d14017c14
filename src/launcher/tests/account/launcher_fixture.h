// A Launcher in a headless window, talking to a local dev server, with a data folder, an
// environment and an executable path of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "field/field.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "launcher/launcher.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"

namespace vorn::launcher::testing_support {

namespace fs = std::filesystem;

class LauncherTest : public ::testing::Test {
protected:
    LauncherTest();
    ~LauncherTest() override;

    // The server's data folder: seed it before start_server.
    const fs::path& server_data() const { return server_data_.path(); }
    void start_server(std::vector<std::string> faults = {});
    // Ends the server, and with it every request it has not answered.
    void stop_server() { server_.reset(); }
    test_support::DevServer& server() { return *server_; }

    // XDG_DATA_HOME/vorn.
    fs::path data() const { return root_.path() / "xdg" / "vorn"; }
    fs::path root() const { return root_.path(); }
    std::map<std::string, std::string> env;
    fs::path executable;
    // Runs on the job's thread each time the running executable's path is asked for: in the
    // self-update, once its apply has installed the release and before the program is copied.
    std::function<void()> on_running_executable;
    // A server that is never there.
    void use_unreachable_server() { base_url_override_ = "https://127.0.0.1:1"; }
    Host host() const;

    // Opens the window with a new Launcher; the start-up job starts at once.
    void open_launcher();
    // Opens it and waits for the start-up outcome to leave the splash.
    void open_launcher_and_settle();
    kit::App& app() { return app_; }
    kit::Window& window() { return harness_->window(); }
    const Launcher& state() { return launcher_.read(app_); }
    template <class F>
    decltype(auto) act(F&& fn) {
        return launcher_.update(
            app_, [&](Launcher& l, kit::Context<Launcher>& cx) { return fn(l, window(), cx); });
    }
    bool wait_for(const std::function<bool(const Launcher&)>& done);

    // The form.
    void type(const kit::Entity<Field>& field, std::string_view text);
    std::string text(const kit::Entity<Field>& field) { return *field.read(app_).content; }
    bool marked(const kit::Entity<Field>& field) { return field.read(app_).has_error; }
    bool focused(const kit::Entity<Field>& field) {
        return field.read(app_).focus_handle.is_focused(window());
    }
    bool launcher_focused() { return state().focus_handle.is_focused(window()); }
    void tab();
    void fill(std::string_view username, std::string_view password, std::string_view code = {});
    void submit();
    void set_mode(AccountMode mode);
    // Submits and waits for the reply to leave the busy form.
    void submit_and_settle();

    // Screens.
    const screen::Door* door() { return std::get_if<screen::Door>(&state().screen); }
    const screen::Home* home() { return std::get_if<screen::Home>(&state().screen); }
    const screen::RecoveryCode* recovery() {
        return std::get_if<screen::RecoveryCode>(&state().screen);
    }

private:
    test_support::TempDir root_;
    test_support::TempDir server_data_;
    std::unique_ptr<test_support::DevServer> server_;
    std::optional<std::string> base_url_override_;
    kit::App app_;
    std::unique_ptr<kit::Harness> harness_;
    kit::Entity<Launcher> launcher_;
};

// A saved account that the server knows: signs in once through the server's own API and
// writes the account file as the launcher would.
void write_account_file(const fs::path& data, std::string_view username, std::string_view device);
std::optional<std::string> read_text(const fs::path& path);

}  // namespace vorn::launcher::testing_support
