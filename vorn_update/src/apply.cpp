// Applies a release: stages every file to write beside the install folder from verified chunks,
// then moves them into place, removes dropped files and replaces the installed-state file.
#include "vorn_update/apply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <span>
#include <stop_token>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "file_ops.h"
#include "in_place.h"
#include "path_tree.h"
#include "staged_sync.h"
#include "staged_writer.h"
#include "state_file.h"
#include "stop.h"
#include "vorn_update/blake3.h"
#include "vorn_update/plan.h"
#include "vorn_update/small_files.h"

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
    if (auto made = create_folders(path.parent_path()); !made) return fail(made.error());
    return {};
}

// The writer runs behind the apply: a step that fails here comes after all it was given, so
// its own failure, if any, is the one that happened first.
ApplyError first_failure(StagedWriter& writer, ApplyError here) {
    if (auto written = writer.drain(); !written) return std::move(written).error();
    return here;
}

// What a stopped apply ends with.
ApplyError stopped() {
    return Io::from_errno(ECANCELED);
}

// Creates the staged file and has the writer fill it from verified chunks and give it its bits;
// its bytes are synced later, with the others'.
Result<void, ApplyError> stage_file(const std::filesystem::path& staged, const File& file,
                                    const Plan& plan, ChunkSupply& supply, StagedWriter& writer,
                                    std::vector<std::uint8_t>& buffer,
                                    const std::stop_token& stopping) {
    if (auto made = create_parent(staged); !made) {
        return fail(first_failure(writer, std::move(made).error()));
    }
    auto out = files::create_for_writing(staged);
    if (!out) return fail(first_failure(writer, std::move(out).error()));

    for (const Chunk& chunk : file.chunks) {
        // Nothing more is fetched once a write has failed.
        if (writer.failed()) return fail(writer.drain().error());
        if (stopping.stop_requested()) return fail(first_failure(writer, stopped()));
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

// What earlier releases put in the install folder, which the moves may clear where the new
// release needs the other kind: the installed release's paths, even where gone now, and those of
// an apply cut short during its moves, which its next installed-state file names.
class EarlierPaths {
public:
    void add(std::vector<File> files) {
        for (File& file : files) file.chunks = {};  // only the paths are asked about
        releases_.emplace_back(std::move(files));
    }
    bool is(std::string_view path, PathTree::Kind kind) const {
        return std::any_of(releases_.begin(), releases_.end(),
                           [&](const Release& release) { return release.paths.find(path) == kind; });
    }

private:
    struct Release {
        explicit Release(std::vector<File> kept) : files(std::move(kept)), paths(files) {}
        std::vector<File> files;
        PathTree paths;  // views of files' paths
    };
    std::deque<Release> releases_;  // never moves a release, so the views stay valid
};

// Puts the staged file at its place in the install folder. What an earlier release left where
// the new one needs the other kind goes: its file where a folder is needed, its folder where this
// file goes (the new release lists nothing inside it). A link in place of a folder goes too.
// Anything else in the way is the user's and fails the move.
Result<void, ApplyError> move_into_place(files::InstallFolder& install,
                                         const std::filesystem::path& staged, std::string_view path,
                                         const EarlierPaths& earlier) {
    const auto earlier_file = [&](std::string_view at) {
        return earlier.is(at, PathTree::Kind::File);
    };
    auto parent = install.parent_of(path, /*make=*/true, earlier_file);
    if (!parent) return fail(parent.error());
    const int folder = parent->first;
    const std::string name(parent->second);
    struct stat status {};
    if (earlier.is(path, PathTree::Kind::Folder) &&
        ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(status.st_mode)) {
        if (auto removed = files::remove_tree_at(folder, name.c_str()); !removed) {
            return fail(removed.error());
        }
    }
    if (::renameat(AT_FDCWD, staged.c_str(), folder, name.c_str()) != 0) {
        return fail(Io::from_errno(errno));
    }
    return {};
}

// Removes a file the new release no longer lists, unless the new release made its path a
// folder. It is already gone when its folder is, or when a link or a file stands in place of its
// folder: what lies behind a link is never touched.
Result<void, ApplyError> remove_dropped(files::InstallFolder& install, std::string_view path,
                                        const PathTree& wanted) {
    if (wanted.find(path) == PathTree::Kind::Folder) return {};
    auto parent = install.parent_of(path, /*make=*/false);
    if (!parent) {
        const int error = parent.error().code.value();
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) return {};
        return fail(parent.error());
    }
    const std::string name(parent->second);
    if (::unlinkat(parent->first, name.c_str(), 0) != 0 && errno != ENOENT) {
        return fail(Io::from_errno(errno));
    }
    return {};
}

// Stages every file to write that is not already in place, then makes them all durable; gives
// the paths to move. A stop ends it before the next chunk, and before the sync and after it.
Result<std::vector<std::string_view>, ApplyError> stage_writes(
    const std::filesystem::path& folder, const std::filesystem::path& staging,
    std::span<const File* const> writes, const std::vector<char>& in_place, const Plan& plan,
    const FetchChunk& fetch, const std::stop_token& stopping) {
    if (stopping.stop_requested()) return fail(stopped());
    std::vector<std::string_view> moves;
    moves.reserve(writes.size());
    ChunkSupply supply(folder, fetch);
    StagedSync durable;
    {
        std::vector<std::uint8_t> buffer;
        StagedWriter writer(durable);
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (in_place[i]) continue;
            const File& file = *writes[i];
            if (auto staged =
                    stage_file(staging / file.path, file, plan, supply, writer, buffer, stopping);
                !staged) {
                return fail(std::move(staged).error());
            }
            moves.push_back(file.path);
        }
        if (auto written = writer.drain(); !written) return fail(written.error());
    }
    if (stopping.stop_requested()) return fail(stopped());
    // Stored before any is renamed into place, so a rename never exposes unwritten bytes.
    if (auto synced = durable.sync(); !synced) return fail(synced.error());
    if (stopping.stop_requested()) return fail(stopped());
    return moves;
}

}  // namespace

Result<void, ApplyError> apply_release(const std::filesystem::path& folder,
                                       const Manifest& manifest, bool repair,
                                       const FetchChunk& fetch, const std::stop_token& stopping) {
    // One apply at a time on a folder, in this process or another: the second waits here.
    const auto lock_path = sibling_path(folder, "lock");
    if (auto made = create_folders(lock_path.parent_path()); !made) {
        return fail(made.error());
    }
    auto lock = files::lock_file(lock_path, stopping);
    if (!lock) return fail(std::move(lock).error());

    std::optional<Manifest> installed = read_installed_manifest(folder);
    const auto next_state = sibling_path(folder, "json.next");
    EarlierPaths earlier;
    if (installed) earlier.add(installed->files);
    if (auto unfinished = read_state_file(next_state)) earlier.add(std::move(unfinished->files));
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
        repair ? files_in_place(folder, writes, stopping) : std::vector<char>(writes.size(), 0);
    auto moves = stage_writes(folder, staging, writes, in_place, plan, fetch, stopping);
    if (!moves) {
        // The program is ending: nothing else would remove what was staged before the next apply.
        if (stopping.stop_requested()) (void)remove_all_if_present(staging);
        return fail(std::move(moves).error());
    }

    // The next installed state is written before the first move, not after the last: should the
    // moves be cut short, it names what they had begun to put in place.
    if (auto written =
            write_new_file(next_state, write_manifest_json(manifest), files::state_file_mode);
        !written) {
        return fail(written.error());
    }
    files::InstallFolder install(folder);
    for (const std::string_view path : *moves) {
        auto moved = move_into_place(install, staging / path, path, earlier);
        if (!moved) return moved;
    }
    const PathTree wanted(manifest.files);
    for (const std::string& path : plan.remove) {
        if (auto removed = remove_dropped(install, path, wanted); !removed) return removed;
    }

    if (std::rename(next_state.c_str(), sibling_path(folder, "json").c_str()) != 0) {
        return fail(Io::from_errno(errno));
    }

    if (auto removed = remove_all_if_present(staging); !removed) return fail(removed.error());
    return {};
}

}  // namespace vorn::update
