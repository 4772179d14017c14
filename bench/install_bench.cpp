// The launcher's install, repair and download speed next to peers on the same machine, in one
// run; prints a table of medians and of the ratio's min / median / max over the rounds.
// Arguments: the scratch folder (removed afterwards) and, optionally, the number of rounds and
// one group to run alone: server, large or small.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "install_rows.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/seed.h"

namespace vorn::bench {

fs::path Release::chunk_file(const update::ChunkHash& hash) const {
    return data / "releases/game" / edition / "chunks" / update::to_text(hash);
}

Release publish(const fs::path& root, const fs::path& data, const std::string& edition,
                std::vector<TreeFile> files, std::uint64_t seed) {
    Release release{edition, std::move(files), root / "trees" / edition, data, {}};
    write_tree(release.tree, release.files, seed);
    const auto built = test_support::run_tool(
        {test_support::release_tool().string(), "build", "--key",
         test_support::release_key_file().string(), "--from", release.tree.string(), "--to",
         data.string(), "--product", "game/" + edition, "--version", "1", "--sequence", "1",
         "--run", release.files.front().path});
    check(built.exit_code == 0, "vorn-release build: " + built.output);
    const auto envelope_bytes = read_whole(data / "releases/game" / edition / "linux-x86_64.json");
    const auto envelope = nlohmann::json::parse(envelope_bytes.begin(), envelope_bytes.end());
    auto manifest = update::parse_manifest(envelope.at("body").get<std::string>());
    check(static_cast<bool>(manifest), "the published manifest reads");
    release.manifest = std::move(manifest).value();
    return release;
}

}  // namespace vorn::bench

int main(int argc, char** argv) {
    using namespace vorn::bench;
    // Absolute: it also stands for XDG_DATA_HOME, which a relative path cannot be.
    const fs::path root = fs::absolute(argc > 1 ? fs::path(argv[1])
                                                : fs::temp_directory_path() / "vorn-install-bench");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    check(rounds > 0, "the number of rounds is positive");
    check(only.empty() || only == "server" || only == "large" || only == "small",
          "the group to run alone is server, large or small");
    const auto runs = [&](const char* group) { return only.empty() || only == group; };
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path data = root / "server";

    std::fprintf(stderr, "install_bench: writing the trees and their releases...\n");
    std::optional<Release> large, small;
    if (runs("server") || runs("large"))
        large = publish(root, data, "large", tree_layout(256, 4 << 20, 0, 1), 11);
    if (runs("small"))
        small = publish(root, data, "small", tree_layout(10'000, 100'000, 20'000, 2), 12);

    // Lines come out as they are measured; the whole table follows at the end.
    std::string table =
        "| case | launcher | peer | ratio min / median / max | aim | "
        "|\n|---|---|---|---|---|---|\n";
    const auto add = [&](const std::string& lines) {
        std::fprintf(stderr, "%s", lines.c_str());
        table += lines;
    };
    if (runs("server")) {
        std::fprintf(stderr, "install_bench: through the dev server...\n");
        add(server_rows(root, *large, rounds));
    }
    if (runs("large")) {
        std::fprintf(stderr, "install_bench: 256 files of 4 MiB on disk...\n");
        add(disk_rows(root, *large, "256 x 4 MiB", rounds, true));
    }
    if (runs("small")) {
        std::fprintf(stderr, "install_bench: 10,000 files of about 100 KB on disk...\n");
        add(disk_rows(root, *small, "10,000 x ~100 KB", rounds, false));
    }
    fs::remove_all(root);

    std::printf("%s", table.c_str());
    return 0;
}
