// The journey's world: an X session with a window manager, the dev server on the development
// flavour's port, a home folder of the launcher's own, and a copy of the launcher to run (a
// self-update replaces it). The test process lives in a network namespace of its own, so the
// fixed port meets no other test.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "played.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/temp_dir.h"
#include "x_session.h"

namespace vorn::journey {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Why the X session or the network namespace could not be had, or empty: set by main before
// any test runs. The X server starts first, outside the namespace: an X server inside one takes
// the socket file of another server's display away from the programs outside.
std::string& world_error();

class World {
public:
    World();
    ~World();

    // Empty when the world stands, else why not (the steps then fail).
    const std::string& why_not() const { return why_not_; }

    // The dev server on port 8443 over the server's data folder; started again after a stop.
    void start_server(const std::vector<std::string>& faults = {});
    void stop_server();
    test_support::DevServer& server() { return *server_; }
    const fs::path& server_data() const { return server_data_; }

    const fs::path& home() const { return home_; }
    fs::path data_dir() const { return home_ / ".local/share/vorn"; }
    fs::path game_dir() const { return data_dir() / "game/beta"; }
    const fs::path& bin() const { return bin_; }
    fs::path launcher_copy() const { return bin_ / "vorn-launcher-dev"; }
    // Puts the built launcher at `where` (a fresh copy, executable).
    void copy_launcher(const fs::path& where) const;

    // What the stand-in game and the stand-in launcher recorded, oldest first.
    std::vector<Played> played() const;
    std::vector<std::string> launcher_runs() const;
    fs::path state_dir() const { return home_ / ".local/state/vorn-demo"; }

    // The stand-in game's files (the demo's game script and generated data) for a version.
    std::map<std::string, std::string> game_files(const std::string& version) const;
    void publish_game(const std::string& version, std::uint64_t sequence);

    const fs::path& screenshots() const { return shots_; }
    // Where each launch appends the launcher's standard output and error.
    fs::path launcher_output() const { return shots_ / "launcher-output.log"; }
    // Whole-screen picture, for what lies outside the launcher's window.
    void save_screen(const std::string& name) const;

private:
    test_support::TempDir root_;
    fs::path home_, bin_, server_data_, shots_;
    std::unique_ptr<test_support::DevServer> server_;
    std::string why_not_;
};

// One run of the launcher in the world's home, driven through its window. Its standard output
// and error go to the world's launcher output, and when the test has failed by the end of the
// run, they are printed with the failure.
class Launch : public WindowDriver {
public:
    Launch(const World& world, const fs::path& executable,
           const std::vector<std::string>& environment = {});
    ~Launch();
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // The exit status once the program ends within `timeout`, a negative signal number when a
    // signal ended it.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = patience);
    bool running() { return exit_status(0ms) == std::nullopt; }

private:
    const World& world_;
    pid_t pid_ = -1;
    std::uintmax_t output_from_ = 0;
};

// A test suite sharing one world; it fails when the world cannot stand, and skips only where
// Xvfb is not installed.
class WorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world_ = new World; }
    static void TearDownTestSuite() {
        delete world_;
        world_ = nullptr;
    }
    void SetUp() override {
        if (!kit::x11_testing::xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(world_->why_not().empty()) << world_->why_not();
    }
    static World& world() { return *world_; }

private:
    static inline World* world_ = nullptr;
};

}  // namespace vorn::journey
