// Signing out and quitting at once, over and over, as the program does it: each run ends on its
// own, cleanly (under AddressSanitizer a job that outlives what it uses ends the run with a
// report), and without waiting for a server that holds the sign-out.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

constexpr const char* password = "correct horse battery staple";

struct Ended {
    bool in_time = false;
    int status = -1;
    std::string errors;
};

// Runs the probe to its end, or kills it once `limit` has passed.
Ended run_probe(const std::vector<std::string>& args, const fs::path& errors, std::chrono::seconds limit) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Ended ended;
    if (spawned != 0) return ended;
    int status = 0;
    for (const auto end = std::chrono::steady_clock::now() + limit;;
         std::this_thread::sleep_for(10ms)) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended.in_time = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    ended.status = status;
    std::ifstream in(errors);
    ended.errors.assign(std::istreambuf_iterator<char>(in), {});
    return ended;
}

TEST(Exit, SigningOutAndQuittingAtOnceEndsCleanlyEveryTime) {
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        int runs;
    };
    const Case cases[] = {
        // The request starts as the process ends: a job left running met OpenSSL torn down in
        // about one run in thirty.
        {"a server that answers", {}, 48},
        // The request is under way when the process ends, and would be for ten minutes more.
        {"a server that holds the sign-out", {R"({"path": "/api/account/sign-out", "delayMs": 600000})"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir server_data;
        vorn::test_support::seed_account(server_data.path(), {"mira", password});
        DevServer server({server_data.path(), c.faults, std::nullopt});
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            // A device the server knows, kept in the account file: the session resumes.
            const auto login = server.post(
                "/api/account/login",
                nlohmann::json{{"username", "mira"}, {"password", password}, {"device", "exit probe"},
                               {"platform", "desktop"}}
                    .dump());
            ASSERT_EQ(login.status, 200) << login.body;
            TempDir home;
            fs::create_directories(home.path() / "vorn");
            std::ofstream(home.path() / "vorn" / "account.json")
                << nlohmann::json{{"username", "mira"},
                                  {"device", nlohmann::json::parse(login.body).at("device")}}
                       .dump();

            const Ended ended = run_probe({VORN_EXIT_PROBE, server.base_url(), server.ca_file().string(),
                                           home.path().string()},
                                          home.path() / "errors.txt", 120s);
            ASSERT_TRUE(ended.in_time) << "the program did not end\n" << ended.errors;
            ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
                << "status " << ended.status << "\n" << ended.errors;
            EXPECT_EQ(ended.errors.find("Sanitizer"), std::string::npos) << ended.errors;
        }
    }
}

}  // namespace
