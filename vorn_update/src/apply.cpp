// Applies a release: stages every file to write beside the install folder from verified chunks,
// then moves them into place, removes dropped files and replaces the installed-state file.
#include "vorn_update/apply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "file_ops.h"
#include "in_place.h"
#include "staged_sync.h"
#include "stop.h"
#include "vorn_update/blake3.h"
#include "vorn_update/plan.h"

namespace vorn::update {
namespace {

using apply_error::Io;

// Hands out one chunk's bytes at a time: a verified local copy, or up to two fetch answers.
// Only the bytes of the chunk in hand are kept.
class ChunkSupply {
public:
    ChunkSupply(const std::filesystem::path& folder, const FetchChunk& fetch)
        : folder_(folder), fetch_(fetch) {}

    Result<std::span<const std::uint8_t>, ApplyError> get(const Chunk& chunk,
                                                          const ChunkSource& source) {
        fetched_ = {};
        if (source.local &&
            files::read_range_into(folder_ / source.local->path, source.local->offset, chunk.size,
                                   local_) &&
            blake3(local_) == chunk.hash) {
            return std::span<const std::uint8_t>(local_);
        }
        local_ = {};
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto answer = fetch_(chunk.hash);
            if (!answer) return fail(apply_error::Fetch{std::move(answer).error()});
            fetched_ = std::move(answer).value();
            if (fetched_.size() == chunk.size && blake3(fetched_) == chunk.hash) {
                return std::span<const std::uint8_t>(fetched_);
            }
            fetched_ = {};
        }
        return fail(apply_error::Damaged{chunk.hash});
    }

private:
    const std::filesystem::path& folder_;
    const FetchChunk& fetch_;
    std::vector<std::uint8_t> local_;  // reused while chunks keep coming from disk
    std::vector<std::uint8_t> fetched_;
};

Result<void, ApplyError> create_parent(const std::filesystem::path& path) {
    if (!path.has_parent_path()) stop("a file is in a folder");
    if (auto made = files::create_folders(path.parent_path()); !made) return fail(made.error());
    return {};
}

// Writes the file from verified chunks and gives it its bits; its bytes still have to be synced.
Result<files::Fd, ApplyError> stage_file(const std::filesystem::path& staged, const File& file,
                                         const Plan& plan, ChunkSupply& supply) {
    if (auto made = create_parent(staged); !made) return fail(std::move(made).error());
    auto out = files::create_for_writing(staged);
    if (!out) return fail(std::move(out).error());
    const int fd = out->get();

    for (const Chunk& chunk : file.chunks) {
        const auto source = plan.chunks.find(chunk.hash);
        if (source == plan.chunks.end()) stop("the plan writes the manifest's files");
        auto bytes = supply.get(chunk, source->second);
        if (!bytes) return fail(std::move(bytes).error());
        if (auto written = files::write_all(fd, *bytes); !written) return fail(written.error());
    }
    // Exact bits, whatever the umask.
    const mode_t mode = file.executable ? 0755 : 0644;
    if (files::retry_interrupted([&] { return ::fchmod(fd, mode); }) != 0) {
        return fail(Io::from_errno(errno));
    }
    return std::move(out).value();
}

Result<void, ApplyError> write_installed_state(const std::filesystem::path& folder,
                                               const Manifest& manifest) {
    const auto next = sibling_path(folder, "json.next");
    {
        auto out = files::create_for_writing(next);
        if (!out) return fail(std::move(out).error());
        const std::string json = write_manifest_json(manifest);
        const auto* data = reinterpret_cast<const std::uint8_t*>(json.data());
        if (auto written = files::write_all(out->get(), {data, json.size()}); !written) {
            return fail(written.error());
        }
    }
    if (std::rename(next.c_str(), sibling_path(folder, "json").c_str()) != 0) {
        return fail(Io::from_errno(errno));
    }
    return {};
}

}  // namespace

Result<void, ApplyError> apply_release(const std::filesystem::path& folder,
                                       const Manifest& manifest, bool repair,
                                       const FetchChunk& fetch) {
    std::optional<Manifest> installed = read_installed_manifest(folder);
    if (installed) installed = keep_present_files(folder, std::move(*installed));

    const Plan plan = plan_install(installed, manifest.files, repair);
    installed.reset();

    // Whatever an earlier apply left behind goes first.
    const auto staging = sibling_path(folder, "next");
    if (auto removed = remove_all_if_present(staging); !removed) return fail(removed.error());

    std::unordered_map<std::string_view, const File*> by_path;
    by_path.reserve(manifest.files.size());
    for (const File& file : manifest.files) by_path.try_emplace(file.path, &file);

    // A repair keeps every file that already holds exactly its bytes and bits; only the others
    // are staged and moved.
    std::vector<std::string_view> moves;
    moves.reserve(plan.write.size());
    {
        std::optional<InPlaceCheck> in_place;
        if (repair) in_place.emplace(folder);
        ChunkSupply supply(folder, fetch);
        StagedSync durable;
        for (const std::string& path : plan.write) {
            const auto file = by_path.find(path);
            if (file == by_path.end()) stop("the plan writes the manifest's files");
            if (in_place && in_place->holds(*file->second)) continue;
            auto staged = stage_file(staging / path, *file->second, plan, supply);
            if (!staged) return fail(std::move(staged).error());
            durable.add(std::move(staged).value(), staging / path);
            moves.push_back(path);
        }
        // Stored before any is renamed into place, so a rename never exposes unwritten bytes.
        if (auto synced = durable.sync(); !synced) return fail(synced.error());
    }

    for (const std::string_view path : moves) {
        const auto target = folder / path;
        if (auto made = create_parent(target); !made) return made;
        if (std::rename((staging / path).c_str(), target.c_str()) != 0) {
            return fail(Io::from_errno(errno));
        }
    }

    for (const std::string& path : plan.remove) {
        if (::unlink((folder / path).c_str()) != 0 && errno != ENOENT) {
            return fail(Io::from_errno(errno));
        }
    }

    if (auto stored = write_installed_state(folder, manifest); !stored) return stored;

    if (auto removed = remove_all_if_present(staging); !removed) return fail(removed.error());
    return {};
}

}  // namespace vorn::update
