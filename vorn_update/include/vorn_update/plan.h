// The install plan: what an apply writes, removes and where each chunk comes from, plus the
// installed-state file and the other names kept beside an install folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn_update/manifest.h"

namespace vorn::update {

// Where a copy of a chunk lies in an installed file.
struct LocalChunk {
    std::string path;
    std::uint64_t offset = 0;

    bool operator==(const LocalChunk&) const = default;
};

// A chunk to write: as the first written file lists it, and a copy on disk if there is one.
struct ChunkSource {
    Chunk chunk;
    std::optional<LocalChunk> local;

    bool operator==(const ChunkSource&) const = default;
};

struct Plan {
    std::vector<std::string> write;   // in the new manifest's file order
    std::vector<std::string> remove;  // in installed order
    std::map<ChunkHash, ChunkSource> chunks;

    bool operator==(const Plan&) const = default;
};

// The folder's name with ".{extension}", in the same parent: "json", "next" or "json.next".
// Stops the program when the folder has no last component.
std::filesystem::path sibling_path(const std::filesystem::path& folder, std::string_view extension);

// The installed-state file beside the folder, read and validated; nothing on any failure.
std::optional<Manifest> read_installed_manifest(const std::filesystem::path& folder);
// An installed-state file's text, read and validated as above.
std::optional<Manifest> read_installed_text(std::string_view text);

// The manifest without the files that are not on disk as recorded: missing, no regular file, or
// of another length (links at the file followed).
Manifest keep_present_files(const std::filesystem::path& folder, Manifest manifest);

// Compares the installed release (null: nothing installed) with the new release's files.
Plan plan_install(const Manifest* installed, std::span<const File> files, bool repair);

inline Plan plan_install(const std::optional<Manifest>& installed, std::span<const File> files,
                         bool repair) {
    return plan_install(installed ? &*installed : nullptr, files, repair);
}

}  // namespace vorn::update
