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

// One run of the stand-in game, as it recorded itself.
struct Played {
    pid_t pid = -1;
    std::string version, folder, arguments, device_token;
};

class World {
public:
    World();
    ~World();

    // Empty when the world stands, else why not (the steps then skip).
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
    // Whole-screen picture, for what lies outside the launcher's window.
    void save_screen(const std::string& name) const;

private:
    test_support::TempDir root_;
    fs::path home_, bin_, server_data_, shots_;
    std::unique_ptr<test_support::DevServer> server_;
    std::string why_not_;
};

// One run of the launcher in the world's home, its output in a log beside it.
class Launch {
public:
    Launch(const World& world, const fs::path& executable,
           const std::vector<std::string>& environment = {});
    ~Launch();
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // Waits for the launcher's window; false when it did not show.
    bool window(std::chrono::milliseconds timeout = 30s);
    // The exit status once the program ends within `timeout`, a negative signal number when a
    // signal ended it.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = 20s);
    bool running() { return exit_status(0ms) == std::nullopt; }

    // The window as it shows now; a null image when it cannot be had.
    QImage shot();
    // Shots until `ok` holds for one (kept as NAME.png among the screenshots) or time runs out.
    // Each shot is shown to `each` first, in order.
    std::optional<QImage> await(const std::string& name,
                                const std::function<bool(const QImage&)>& ok,
                                std::chrono::milliseconds timeout = 30s,
                                const std::function<void(const QImage&)>& each = {});
    void save(const QImage& image, const std::string& name) const;

    void activate();
    // Another window takes the focus, then the launcher's window gets it back.
    void reactivate();
    void click(int x, int y);
    void type(const std::string& text);
    void key(const std::string& keys);

private:
    const World& world_;
    pid_t pid_ = -1;
    std::string id_;
    int shots_ = 0;
};

// A test suite sharing one world, skipped when it cannot stand.
class WorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world_ = new World; }
    static void TearDownTestSuite() {
        delete world_;
        world_ = nullptr;
    }
    void SetUp() override {
        if (!world_->why_not().empty()) GTEST_SKIP() << world_->why_not();
    }
    static World& world() { return *world_; }

private:
    static inline World* world_ = nullptr;
};

// A file's bytes, empty when it cannot be read.
std::string read_file(const fs::path& path);

}  // namespace vorn::journey
