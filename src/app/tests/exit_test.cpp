// Quitting while background work is under way, as the program does it: the program ends within a
// few seconds, cleanly (under AddressSanitizer a job that outlives what it uses ends the run with
// a report), and leaves nothing half-made behind. The work is held where it is by the dev server
// or by what stands in the launcher folder, so it is under way for certain when the quit comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::test_support::DevServer;
using vorn::test_support::TempDir;

// Starting can take long on a loaded machine, under the sanitizers; only a hang takes longer.
constexpr auto start_limit = 120s;
// Quitting is at once; only a hang takes longer.
constexpr auto quit_limit = 5s;

// The probe program as a child process, with its standard error in a file; killed if it is still
// running when dropped.
class Probe {
public:
    Probe(std::vector<std::string> args, fs::path errors) : errors_(std::move(errors)) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Probe() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool running() {
        if (pid_ < 0 || ended_) return false;
        ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
        return !ended_;
    }
    // True once done() holds, while the probe runs, within limit.
    bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
        for (const auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
            if (done()) return true;
            if (!running()) return false;
        }
        return false;
    }
    // True when it has ended within limit.
    bool ends_within(std::chrono::seconds limit) {
        return running() ? wait_for([this] { return !running(); }, limit) : pid_ >= 0;
    }
    bool ended_well() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
    std::string errors() const {
        std::ifstream in(errors_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    fs::path errors_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// The home folder the probe runs in: data folder, running executable, quit and asked files.
struct Home {
    TempDir dir;
    fs::path executable = dir.path() / "bin" / "vorn-launcher";
    Home() {
        fs::create_directories(dir.path() / "vorn");
        fs::create_directories(executable.parent_path());
        std::ofstream(executable) << "the running launcher";
    }
    void quit() const { std::ofstream(dir.path() / "quit"); }
    bool asked() const { return fs::exists(dir.path() / "asked"); }
};

void expect_quits_at_once(Probe& probe, const Home& home) {
    home.quit();
    EXPECT_TRUE(probe.ends_within(quit_limit)) << "the program did not end\n" << probe.errors();
    EXPECT_TRUE(probe.ended_well()) << probe.errors();
    EXPECT_EQ(probe.errors().find("Sanitizer"), std::string::npos) << probe.errors();
}

TEST(Exit, QuittingWhileTheServerHoldsTheSignOutEndsAtOnce) {
    constexpr const char* password = "correct horse battery staple";
    TempDir server_data;
    vorn::test_support::seed_account(server_data.path(), {"mira", password});
    DevServer server({server_data.path(),
                      {R"({"path": "/api/account/sign-out", "gate": "sign-out"})"},
                      std::nullopt});
    // A device the server knows, kept in the account file: the session resumes.
    const auto login = server.post("/api/account/login", nlohmann::json{{"username", "mira"},
                                                                        {"password", password},
                                                                        {"device", "exit probe"},
                                                                        {"platform", "desktop"}}
                                                             .dump());
    ASSERT_EQ(login.status, 200) << login.body;
    Home home;
    std::ofstream(home.dir.path() / "vorn" / "account.json") << nlohmann::json{
        {"username", "mira"},
        {"device", nlohmann::json::parse(login.body).at("device")}}.dump();

    Probe probe({VORN_EXIT_PROBE, server.base_url(), server.ca_file().string(),
                 home.dir.path().string(), ""},
                home.dir.path() / "errors.txt");
    ASSERT_TRUE(probe.wait_for([&] { return server.waiting_at("sign-out") == 1; }, start_limit))
        << "the sign-out never reached the server\n"
        << probe.errors();
    expect_quits_at_once(probe, home);
}

// The self-update checks the launcher folder's program as it copies it beside the running one; a
// FIFO stands there in its place, put there just after the apply.
TEST(Exit, QuittingWhileTheLaunchersCopyIsCheckedEndsAtOnceAndLeavesNoCopy) {
    TempDir server_data;
    vorn::test_support::seed_release(server_data.path(),
                                     {"launcher",
                                      "0.3.5",
                                      108,
                                      "bin/vorn-launcher",
                                      {{"bin/vorn-launcher", "#!/bin/sh\nexit 0\n", true}}});
    DevServer server({server_data.path(), {}, std::nullopt});
    Home home;
    const fs::path copy = home.dir.path() / "vorn" / "launcher" / "bin" / "vorn-launcher";

    Probe probe({VORN_EXIT_PROBE, server.base_url(), server.ca_file().string(),
                 home.dir.path().string(), vorn::test_support::release_public_key(), copy.string()},
                home.dir.path() / "errors.txt");
    ASSERT_TRUE(probe.wait_for([&] { return home.asked(); }, start_limit))
        << "the self-update never reached its copy\n"
        << probe.errors();
    expect_quits_at_once(probe, home);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(home.executable.parent_path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"vorn-launcher"}) << "a copy was left behind";
    std::ifstream running(home.executable);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(running), {}), "the running launcher");
}

}  // namespace
