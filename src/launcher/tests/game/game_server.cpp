// The shared dev server of the game tests.
#include "game_server.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/apply_job.h"
#include "core/release_fetch.h"
#include "vorn_test_support/dev_material.h"

namespace vorn::launcher::testing {

namespace {
// SetUp in GameServerEnvironment sets this pointer and TearDown resets it. GameServer::get
// dereferences it without a check, so it may only be used between the two.
GameServer* shared = nullptr;
// These credentials seed the account and also log in, so the two must match.
constexpr const char* username = "ada";
constexpr const char* password = "a long enough test password";
}  // namespace

GameServer& GameServer::get() {
    return *shared;
}

// The account is seeded before the server starts. One login then yields the single session that
// every GameTest shares through GameServer::get.
void GameServerEnvironment::SetUp() {
    shared = new GameServer;
    ts::seed_account(shared->data.path(), {username, password, "", false, ""});
    shared->server =
        std::make_unique<ts::DevServer>(ts::DevServer::Options{shared->data.path(), {}, {}});
    nlohmann::json body = {{"username", username},
                           {"password", password},
                           {"device", "game tests"},
                           {"platform", "linux-x86_64"}};
    auto answer = shared->server->post("/api/account/login", body.dump());
    // A failed login returns from SetUp early, leaving shared->session empty, and the body and
    // error are printed.
    ASSERT_EQ(answer.status, 200) << answer.body << answer.error;
    auto json = nlohmann::json::parse(answer.body);
    // The fields follow the Session order used elsewhere: username, session token, device token.
    shared->session = std::make_shared<const Session>(Session{
        username, json.at("session").get<std::string>(), json.at("device").get<std::string>()});
}

// Deleting the GameServer destroys its members in reverse order: the session, then the server,
// then the data folder, so the server stops before its data goes.
void GameServerEnvironment::TearDown() {
    delete shared;
    shared = nullptr;
}

// The server is shared, so fault rules left by the previous test are cleared first. The Host
// points at the server with its CA roots and release key, and maps XDG_DATA_HOME to this test's
// own temporary folder.
void GameTest::SetUp() {
    server().clear_faults();
    auto config = std::make_shared<Config>();
    config->base_url = server().base_url();
    // value() throws if the server's CA file cannot be read, so the test fails at setup rather
    // than on its first request.
    config->ca_roots = read_text(server().ca_file()).value();
    config->trusted_keys = ts::release_public_key() + "\n";
    config->time_limit = std::chrono::seconds(10);
    host_.config = std::move(config);
    host_.env = [home = client_.path().string()](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "XDG_DATA_HOME") return home;
        return std::nullopt;
    };
    // No running executable is reported.
    host_.running_executable = [] { return std::optional<std::filesystem::path>(); };
}

std::string GameTest::fresh_edition(const std::string& stem) const {
    // The counter is static and atomic, so every call in the run gets a new suffix, for example
    // "inst-1" and then "rep-2".
    static std::atomic<int> counter{0};
    return stem + "-" + std::to_string(++counter);
}

// Seeds a release for the product "game/<edition>" in the shared server's data. The default chunk
// size of 4 MiB keeps each of the small test files in one chunk.
void GameTest::publish(const std::string& edition, const std::string& version,
                       std::uint64_t sequence, std::vector<ts::SeedFile> files, std::string run,
                       std::uint32_t chunk_size) const {
    ts::SeedRelease release;
    release.product = "game/" + edition;
    release.version = version;
    release.sequence = sequence;
    release.run = std::move(run);
    release.files = std::move(files);
    release.chunk_size = chunk_size;
    ts::seed_release(server_data(), release);
}

void GameTest::offer(const std::vector<ts::SeedEdition>& editions) const {
    ts::seed_editions(server_data(), editions);
}

// Fetches the signed release with the shared session token and runs apply_job directly on the test
// thread with a fresh progress counter at 0, giving the test an installed game without going
// through the launcher's screens.
void GameTest::install(const std::string& edition) const {
    auto manifest =
        fetch_signed_release(*host_.config, update::Product::game(update::Edition{edition}),
                             session()->session_token, std::nullopt);
    ASSERT_TRUE(manifest);
    ApplyRequest request{edition, std::make_shared<const update::Manifest>(std::move(*manifest)),
                         session(), std::make_shared<std::atomic<std::uint64_t>>(0), false};
    auto done = apply_job(host_, request);
    // ASSERT_TRUE returns from install on failure, and the job's error text is printed.
    ASSERT_TRUE(done) << done.error();
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    // Reads in binary mode, so bytes come back unchanged. A path that cannot be opened gives
    // nullopt, which the tests use to check that a file is absent.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    // Truncates any existing file. A failed write goes unreported.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Only the run file is flagged executable. With the default script of 17 bytes, the three files
// total 5017 bytes, which is the INSTALLING total checked below.
std::vector<ts::SeedFile> game_files(std::string script) {
    return {{"run.sh", std::move(script), true},
            {"data/world.bin", std::string(3000, 'w'), false},
            {"data/voice.bin", std::string(2000, 'v'), false}};
}

}  // namespace vorn::launcher::testing
