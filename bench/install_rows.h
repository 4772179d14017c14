// The rows of the install benchmark: what they share and the two groups of measures.
#pragma once

#include <string>
#include <vector>

#include "bench_support.h"
#include "vorn_update/manifest.h"

namespace vorn::bench {

// A tree of random files published as a game edition in the dev server's data folder.
struct Release {
    std::string edition;
    std::vector<TreeFile> files;
    fs::path tree;
    fs::path data;
    update::Manifest manifest;

    // Where the dev server keeps a chunk of this release.
    fs::path chunk_file(const update::ChunkHash& hash) const;
};

// Writes the tree under root/trees and builds its release with vorn-release.
Release publish(const fs::path& root, const fs::path& data, const std::string& edition,
                std::vector<TreeFile> files, std::uint64_t seed);

// A request with the built-in roots against one with a single root, and a whole install
// through the dev server against curl fetching the same chunks. Table lines.
std::string server_rows(const fs::path& root, const Release& big, int rounds);

// Fresh installs from chunks on disk against a plain loop and casync, and repairs of the intact
// install against b3sum of the tree. Table lines.
std::string disk_rows(const fs::path& root, const Release& release, const std::string& title,
                      int rounds, bool with_loop);

}  // namespace vorn::bench
