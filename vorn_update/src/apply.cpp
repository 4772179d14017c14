// Applies a release: stages every file to write beside the install folder from verified chunks,
// then moves them into place, removes dropped files and replaces the installed-state file.
#include "vorn_update/apply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "file_ops.h"
#include "path_tree.h"
#include "state_file.h"
#include "stop.h"
#include "vorn_update/blake3.h"
#include "vorn_update/plan.h"
#include "vorn_update/small_files.h"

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

Result<void, ApplyError> stage_file(const std::filesystem::path& staged, const File& file,
                                    const Plan& plan, ChunkSupply& supply) {
    if (auto made = create_parent(staged); !made) return made;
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
    // Stored before it is renamed into place, so a rename never exposes unwritten bytes.
    if (files::retry_interrupted([&] { return ::fsync(fd); }) != 0) {
        return fail(Io::from_errno(errno));
    }
    // Exact bits, whatever the umask.
    const mode_t mode = file.executable ? 0755 : 0644;
    if (files::retry_interrupted([&] { return ::fchmod(fd, mode); }) != 0) {
        return fail(Io::from_errno(errno));
    }
    return {};
}

// What earlier releases put in the install folder, which the moves may clear where the new
// release needs the other kind: the installed release's paths, even where gone now, and those of
// an apply cut short during its moves, which its next installed-state file names.
class EarlierPaths {
public:
    void add(const std::vector<File>& files) {
        PathTree& paths = trees_.emplace_back();
        for (const File& file : files) (void)paths.add(file.path);
    }
    bool is(std::string_view path, PathTree::Kind kind) const {
        return std::any_of(trees_.begin(), trees_.end(),
                           [&](const PathTree& paths) { return paths.find(path) == kind; });
    }

private:
    std::vector<PathTree> trees_;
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

PathTree paths_of(const std::vector<File>& files) {
    PathTree paths;
    for (const File& file : files) (void)paths.add(file.path);
    return paths;
}

}  // namespace

Result<void, ApplyError> apply_release(const std::filesystem::path& folder,
                                       const Manifest& manifest, bool repair,
                                       const FetchChunk& fetch) {
    // One apply at a time on a folder, in this process or another: the second waits here.
    const auto lock_path = sibling_path(folder, "lock");
    if (auto made = files::create_folders(lock_path.parent_path()); !made) {
        return fail(made.error());
    }
    auto lock = files::lock_file(lock_path);
    if (!lock) return fail(std::move(lock).error());

    std::optional<Manifest> installed = read_installed_manifest(folder);
    const auto next_state = sibling_path(folder, "json.next");
    EarlierPaths earlier;
    if (installed) earlier.add(installed->files);
    if (const auto unfinished = read_state_file(next_state)) earlier.add(unfinished->files);
    if (installed) installed = keep_present_files(folder, std::move(*installed));

    const Plan plan = plan_install(installed, manifest.files, repair);
    installed.reset();

    // Whatever an earlier apply left behind goes first.
    const auto staging = sibling_path(folder, "next");
    if (auto removed = remove_all_if_present(staging); !removed) return fail(removed.error());

    std::unordered_map<std::string_view, const File*> by_path;
    by_path.reserve(manifest.files.size());
    for (const File& file : manifest.files) by_path.try_emplace(file.path, &file);

    {
        ChunkSupply supply(folder, fetch);
        for (const std::string& path : plan.write) {
            const auto file = by_path.find(path);
            if (file == by_path.end()) stop("the plan writes the manifest's files");
            if (auto staged = stage_file(staging / path, *file->second, plan, supply); !staged) {
                return staged;
            }
        }
    }

    // The next installed state is written before the first move, not after the last: should the
    // moves be cut short, it names what they had begun to put in place.
    if (auto written = write_new_file(next_state, write_manifest_json(manifest), 0666); !written) {
        return fail(written.error());
    }
    files::InstallFolder install(folder);
    for (const std::string& path : plan.write) {
        auto moved = move_into_place(install, staging / path, path, earlier);
        if (!moved) return moved;
    }
    const PathTree wanted = paths_of(manifest.files);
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
