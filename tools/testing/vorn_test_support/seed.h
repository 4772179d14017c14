// Filling a dev server's data folder: accounts, the editions list and releases.
// Each throws std::runtime_error when it cannot do its work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::test_support {

struct SeedAccount {
    std::string username;
    std::string password;
    std::string recovery_code = {};  // empty: recovery always fails for this account
    bool must_change = false;        // login then answers "mustChange": true
    std::string name = {};           // answered as "user"."name"; empty: the username
    std::string device_token = {};   // a signed-in device whose token this is; empty: none
};

// Adds the account, replacing one of the same username. Call before the server starts.
void seed_account(const std::filesystem::path& data, const SeedAccount& account);

struct SeedEdition {
    std::string name;
    std::string title;
    bool available = true;
};

// Replaces the editions list of one platform; the server reads it on every request.
void seed_editions(const std::filesystem::path& data, const std::vector<SeedEdition>& editions,
                   const std::string& platform = "linux-x86_64");

struct SeedFile {
    std::string path;  // "/"-separated, relative
    std::string content;
    bool executable = false;
};

struct SeedRelease {
    std::string product;  // "launcher" or "game/EDITION"
    std::string version;
    std::uint64_t sequence = 0;
    std::string run;
    std::vector<SeedFile> files;
    std::string platform = "linux-x86_64";
    std::uint32_t chunk_size = 4 * 1024 * 1024;
};

// Builds the release with vorn-release and the dev release key into the data folder.
void seed_release(const std::filesystem::path& data, const SeedRelease& release);

// Signs a hand-made manifest text as it stands and publishes it for the product and platform.
void seed_signed_manifest(const std::filesystem::path& data, const std::string& product,
                          const std::string& platform, const std::string& manifest_json);

// Stores bytes as a chunk of the product; returns the chunk's 64-digit name.
std::string seed_chunk(const std::filesystem::path& data, const std::string& product,
                       const std::string& bytes);

// Runs a program to its end; its standard output and error together.
struct ToolRun {
    int exit_code = -1;
    std::string output;
};
ToolRun run_tool(const std::vector<std::string>& args);

}  // namespace vorn::test_support
