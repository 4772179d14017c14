// A Launcher in a headless window, talking to a local dev server.
#include "launcher_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/api_client.h"
#include "vorn_test_support/dev_material.h"

namespace vorn::launcher::testing_support {

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// Unlike read_all, a file that cannot be opened gives nullopt, so a test comparing the result with
// a string sees a missing file as unequal even to "".
std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the data folder first, then overwrites any account.json with just the username and
// device.
void write_account_file(const fs::path& data, std::string_view username, std::string_view device) {
    fs::create_directories(data);
    Json kept = Json::object();
    kept["username"] = username;
    kept["device"] = device;
    std::ofstream(data / "account.json", std::ios::binary) << kept.dump();
}

// The environment holds only XDG_DATA_HOME, so data() resolves to root/xdg/vorn; the executable is
// a text file, not a runnable program.
LauncherTest::LauncherTest() {
    env["XDG_DATA_HOME"] = (root() / "xdg").string();
    fs::create_directories(root() / "bin");
    executable = root() / "bin" / "vorn-launcher";
    std::ofstream(executable) << "the running launcher";
}

LauncherTest::~LauncherTest() {
    // The window and the Launcher go before the server, so no task outlives what it reads.
    harness_.reset();
    launcher_ = {};
}

// The faults are handed over only when the server starts, so server_data() must be seeded before
// this call.
void LauncherTest::start_server(std::vector<std::string> faults) {
    server_ = std::make_unique<test_support::DevServer>(
        test_support::DevServer::Options{server_data(), std::move(faults), std::nullopt});
}

// Builds a fresh Config on each call, and the lambdas copy env, executable and
// on_running_executable now: changes made after this call never reach the returned Host.
Host LauncherTest::host() const {
    auto config = std::make_shared<Config>();
    config->base_url = base_url_override_ ? *base_url_override_ : server_->base_url();
    config->ca_roots = read_all(test_support::dev_ca_file());
    config->trusted_keys = test_support::release_public_key() + "\n";
    config->time_limit = std::chrono::seconds(20);
    return Host{
        std::move(config),
        [vars = env](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        },
        [exe = executable, hook = on_running_executable]() -> std::optional<fs::path> {
            // The hook runs before the path is returned, on whatever thread asks for it.
            if (hook) hook();
            return exe;
        },
    };
}

// The Host is taken once here, and launcher_ is only set when the harness builds the window's
// view.
void LauncherTest::open_launcher() {
    Host h = host();
    harness_ = std::make_unique<kit::Harness>(
        app_, [this, h](kit::Window& w, kit::App& app) -> kit::AnyView {
            launcher_ = app.new_entity<Launcher>(
                [&](kit::Context<Launcher>& cx) { return Launcher::make(w, cx, h); });
            return launcher_;
        });
}

void LauncherTest::open_launcher_and_settle() {
    open_launcher();
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(wait_for(
        [](const Launcher& l) { return !std::holds_alternative<screen::Startup>(l.screen); }));
}

bool LauncherTest::wait_for(const std::function<bool(const Launcher&)>& done) {
    // done is checked against the current state on each poll, for up to 30 seconds.
    return kit::run_until([&] { return done(state()); }, std::chrono::seconds(30));
}

void LauncherTest::type(const kit::Entity<Field>& field, std::string_view text) {
    field.update(
        app_, [&](Field& f, kit::Context<Field>& cx) { f.replace_text(std::nullopt, text, cx); });
}

void LauncherTest::fill(std::string_view username, std::string_view password,
                        std::string_view code) {
    // All three fields are cleared first, so text from an earlier fill cannot stay; an empty code
    // leaves the recovery field empty.
    for (const auto* field : {&state().username, &state().password, &state().recovery_code}) {
        field->update(app_, [](Field& f, kit::Context<Field>& cx) { f.clear(cx); });
    }
    type(state().username, username);
    type(state().password, password);
    if (!code.empty()) type(state().recovery_code, code);
}

void LauncherTest::submit() {
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.submit_account_form(w, cx);
    });
}

void LauncherTest::set_mode(AccountMode mode) {
    act([mode](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.set_account_form_mode(mode, w, cx);
    });
}

void LauncherTest::tab() {
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) { l.focus_next_field(w, cx); });
}

void LauncherTest::submit_and_settle() {
    submit();
    // The form must already be busy right after submit; otherwise the wait below would pass at
    // once and prove nothing.
    ASSERT_TRUE(door() && door()->busy);
    ASSERT_TRUE(wait_for([](const Launcher& l) {
        auto* d = std::get_if<screen::Door>(&l.screen);
        // Settled once the screen has left the form, or the form is no longer busy.
        return !d || !d->busy;
    }));
}

}  // namespace vorn::launcher::testing_support
