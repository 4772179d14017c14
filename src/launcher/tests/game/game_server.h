// One dev server and one signed-in session for the whole run, and per test a fresh data folder
// for the launcher, so that nothing one test installs or remembers reaches another.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/session.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher::testing {

namespace ts = vorn::test_support;

// The running server, its data folder and the session; set up once for the test program.
struct GameServer {
    ts::TempDir data;
    std::unique_ptr<ts::DevServer> server;
    std::shared_ptr<const Session> session;

    static GameServer& get();
};

// Starts and stops the shared server; registered by the test program's main.
class GameServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// A test with its own launcher data folder and a clean fault table.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;

    const ts::DevServer& server() const { return *GameServer::get().server; }
    const std::filesystem::path& server_data() const { return GameServer::get().data.path(); }
    std::shared_ptr<const Session> session() const { return GameServer::get().session; }
    // The launcher's view of the machine: the server, its CA and key, XDG_DATA_HOME.
    const Host& host() const { return host_; }
    std::filesystem::path data_dir() const { return client_.path() / "vorn"; }
    std::filesystem::path game_folder(const std::string& edition) const {
        return data_dir() / "game" / edition;
    }
    // A name no other test uses: releases and chunks on the shared server stay apart.
    std::string fresh_edition(const std::string& stem) const;

    void publish(const std::string& edition, const std::string& version, std::uint64_t sequence,
                 std::vector<ts::SeedFile> files, std::string run = "run.sh",
                 std::uint32_t chunk_size = 4 * 1024 * 1024) const;
    void offer(const std::vector<ts::SeedEdition>& editions) const;
    // Installs the edition's current release through the real fetch and apply.
    void install(const std::string& edition) const;
    void fault(const std::string& rule) const { server().add_fault(rule); }

private:
    ts::TempDir client_;
    Host host_;
};

std::optional<std::string> read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

// A game whose run file is the given script.
std::vector<ts::SeedFile> game_files(std::string script = "#!/bin/sh\nexit 0\n");

}  // namespace vorn::launcher::testing
