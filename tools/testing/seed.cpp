// Seeding a data folder through the same code and tools the server and a release use.
#include "vorn_test_support/seed.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "../common/data_layout.h"
#include "../common/files.h"
#include "../devserver/accounts_file.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/temp_dir.h"
#include "vorn_update/blake3.h"

namespace vorn::test_support {
namespace fs = std::filesystem;

namespace {

void must(const Result<void, std::string>& done) {
    if (!done) throw std::runtime_error(done.error());
}

update::Product product_of(const std::string& text) {
    auto product = update::parse_product(text);
    if (!product) throw std::runtime_error("unknown product " + text);
    return *product;
}

void run_or_throw(const std::vector<std::string>& args) {
    ToolRun run = run_tool(args);
    if (run.exit_code != 0) throw std::runtime_error(args[0] + " " + args[1] + ": " + run.output);
}

}  // namespace

void seed_account(const fs::path& data, const SeedAccount& seed) {
    auto accounts = devserver::read_accounts(data);
    if (!accounts) throw std::runtime_error(accounts.error());
    std::erase_if(*accounts,
                  [&](const devserver::Account& a) { return a.username == seed.username; });
    accounts->push_back(
        {seed.username,
         seed.name.empty() ? seed.username : seed.name,
         devserver::hash_secret(seed.password),
         seed.recovery_code.empty() ? std::string() : devserver::hash_secret(seed.recovery_code),
         seed.must_change,
         {}});
    if (!seed.device_token.empty())
        accounts->back().devices.push_back(
            {devserver::token_digest(seed.device_token), "seeded", "linux-x86_64"});
    must(devserver::write_accounts(data, *accounts));
}

void seed_editions(const fs::path& data, const std::vector<SeedEdition>& editions,
                   const std::string& platform) {
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    if (auto text = tools::read_file(tools::editions_path(data)))
        file = nlohmann::ordered_json::parse(*text);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SeedEdition& e : editions)
        list.push_back({{"name", e.name}, {"title", e.title}, {"available", e.available}});
    file[platform] = std::move(list);
    must(tools::write_file_atomic(tools::editions_path(data), file.dump(2) + "\n"));
}

void seed_release(const fs::path& data, const SeedRelease& release) {
    TempDir from;
    for (const SeedFile& file : release.files) {
        fs::path path = from.path() / file.path;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << file.content;
        if (file.executable)
            fs::permissions(path,
                            fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                            fs::perm_options::add);
    }
    run_or_throw({release_tool().string(),
                  "build",
                  "--key",
                  release_key_file().string(),
                  "--from",
                  from.path().string(),
                  "--to",
                  data.string(),
                  "--product",
                  release.product,
                  "--platform",
                  release.platform,
                  "--version",
                  release.version,
                  "--sequence",
                  std::to_string(release.sequence),
                  "--run",
                  release.run,
                  "--chunk-size",
                  std::to_string(release.chunk_size)});
}

void seed_signed_manifest(const fs::path& data, const std::string& product,
                          const std::string& platform, const std::string& manifest_json) {
    auto parsed_platform = update::parse_platform(platform);
    if (!parsed_platform) throw std::runtime_error("unknown platform " + platform);
    TempDir scratch;
    fs::path manifest = scratch.path() / "manifest.json";
    must(tools::write_file_atomic(manifest, manifest_json));
    fs::path envelope = tools::envelope_path(data, product_of(product), *parsed_platform);
    fs::create_directories(envelope.parent_path());
    run_or_throw({release_tool().string(), "sign", "--key", release_key_file().string(),
                  manifest.string(), "--out", envelope.string()});
}

std::string seed_chunk(const fs::path& data, const std::string& product, const std::string& bytes) {
    update::ChunkHash hash = update::blake3(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    must(tools::write_file_atomic(tools::chunk_path(data, product_of(product), hash), bytes));
    return update::to_text(hash);
}

}  // namespace vorn::test_support
