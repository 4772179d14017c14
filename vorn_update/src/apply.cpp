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
#include "staged_writer.h"
#include "stop.h"
#include "vorn_update/blake3.h"
#include "vorn_update/plan.h"

namespace vorn::update {
namespace {

using apply_error::Io;

// Puts one chunk's bytes at a time into a buffer: a verified local copy, or up to two fetch
// answers.
class ChunkSupply {
public:
    ChunkSupply(const std::filesystem::path& folder, const FetchChunk& fetch)
        : folder_(folder), fetch_(fetch) {}

    Result<void, ApplyError> take(const Chunk& chunk, const ChunkSource& source,
                                  std::vector<std::uint8_t>& bytes) {
        if (source.local &&
            files::read_range_into(folder_ / source.local->path, source.local->offset, chunk.size,
                                   bytes) &&
            blake3(bytes) == chunk.hash) {
            return {};
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (auto answer = fetch_(chunk.hash, bytes); !answer) {
                return fail(apply_error::Fetch{std::move(answer).error()});
            }
            if (bytes.size() == chunk.size && blake3(bytes) == chunk.hash) return {};
        }
        return fail(apply_error::Damaged{chunk.hash});
    }

private:
    const std::filesystem::path& folder_;
    const FetchChunk& fetch_;
};

Result<void, ApplyError> create_parent(const std::filesystem::path& path) {
    if (!path.has_parent_path()) stop("a file is in a folder");
    if (auto made = files::create_folders(path.parent_path()); !made) return fail(made.error());
    return {};
}

// The writer runs behind the apply: a step that fails here comes after all it was given, so
// its own failure, if any, is the one that happened first.
ApplyError first_failure(StagedWriter& writer, ApplyError here) {
    if (auto written = writer.drain(); !written) return std::move(written).error();
    return here;
}

// Creates the staged file and has the writer fill it from verified chunks and give it its bits;
// its bytes are synced later, with the others'.
Result<void, ApplyError> stage_file(const std::filesystem::path& staged, const File& file,
                                    const Plan& plan, ChunkSupply& supply, StagedWriter& writer,
                                    std::vector<std::uint8_t>& buffer) {
    if (auto made = create_parent(staged); !made) {
        return fail(first_failure(writer, std::move(made).error()));
    }
    auto out = files::create_for_writing(staged);
    if (!out) return fail(first_failure(writer, std::move(out).error()));

    for (const Chunk& chunk : file.chunks) {
        // Nothing more is fetched once a write has failed.
        if (writer.failed()) return fail(writer.drain().error());
        const auto source = plan.chunks.find(chunk.hash);
        if (source == plan.chunks.end()) stop("the plan writes the manifest's files");
        if (auto taken = supply.take(chunk, source->second, buffer); !taken) {
            return fail(first_failure(writer, std::move(taken).error()));
        }
        buffer = writer.write(out->get(), std::move(buffer));
    }
    writer.finish(std::move(out).value(), file.executable ? 0755 : 0644, staged);
    return {};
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
    std::vector<const File*> writes;
    writes.reserve(plan.write.size());
    for (const std::string& path : plan.write) {
        const auto file = by_path.find(path);
        if (file == by_path.end()) stop("the plan writes the manifest's files");
        writes.push_back(file->second);
    }

    // A repair keeps every file that already holds exactly its bytes and bits; only the others
    // are staged and moved.
    const std::vector<char> in_place =
        repair ? files_in_place(folder, writes) : std::vector<char>(writes.size(), 0);
    std::vector<std::string_view> moves;
    moves.reserve(writes.size());
    {
        ChunkSupply supply(folder, fetch);
        StagedSync durable;
        {
            std::vector<std::uint8_t> buffer;
            StagedWriter writer(durable);
            for (std::size_t i = 0; i < writes.size(); ++i) {
                if (in_place[i]) continue;
                const File& file = *writes[i];
                if (auto staged =
                        stage_file(staging / file.path, file, plan, supply, writer, buffer);
                    !staged) {
                    return staged;
                }
                moves.push_back(file.path);
            }
            if (auto written = writer.drain(); !written) return fail(written.error());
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
