// From chunks on disk: a fresh install against a plain read, hash, write and fsync loop and
// against casync extract + sync; a repair of the intact install against b3sum of the tree.
#include <fcntl.h>
#include <unistd.h>

#include "install_rows.h"
#include "vorn_update/apply.h"
#include "vorn_update/blake3.h"

namespace vorn::bench {
namespace {

// The peer loop: each file's chunks read from the store, hashed, written, the file fsync'ed.
double plain_loop(const Release& release, const fs::path& out) {
    // The output goes and the cache is flushed before the clock starts, so the previous round's
    // files and dirty pages cost this round nothing.
    fs::remove_all(out);
    sync_all();
    const auto start = Clock::now();
    // One buffer serves every chunk; read_whole resizes it to each chunk file's length.
    std::vector<std::uint8_t> bytes;
    for (const auto& file : release.manifest.files) {
        const fs::path path = out / file.path;
        fs::create_directories(path.parent_path());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        check(fd >= 0, "loop: create " + path.string());
        for (const auto& chunk : file.chunks) {
            read_whole(release.chunk_file(chunk.hash), bytes);
            // Every chunk is hashed and compared, so the loop pays for hashing as well as for
            // reading and writing.
            check(update::blake3(bytes) == chunk.hash, "loop: hash");
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                check(n > 0, "loop: write");
                done += static_cast<std::size_t>(n);
            }
        }
        // One fsync per file, after all its chunks, so the file's data is on disk before the next
        // file starts.
        check(::fsync(fd) == 0, "loop: fsync");
        ::close(fd);
    }
    return seconds_since(start);
}

}  // namespace

std::string disk_rows(const fs::path& root, const Release& release, const std::string& title,
                      int rounds, bool with_loop) {
    const fs::path folder = root / "install/game" / release.edition;
    const fs::path loop_out = root / "loop" / release.edition;
    const fs::path casync_out = root / "casync-out" / release.edition;
    const fs::path store = root / "casync" / (release.edition + ".castr");
    const fs::path index = root / "casync" / (release.edition + ".caidx");
    fs::create_directories(index.parent_path());
    fs::create_directories(casync_out.parent_path());
    // casync make runs once, outside every timing, and builds the store and index that each
    // extract round reads.
    check(
        run({"casync", "make", "--store=" + store.string(), index.string(), release.tree.string()}),
        "casync make");

    int fetches = 0;
    // Serves chunks from the same files the loop reads and counts the calls, so a repair can be
    // checked to fetch nothing.
    const update::FetchChunk fetch =
        [&](const update::ChunkHash& hash,
            std::vector<std::uint8_t>& bytes) -> Result<void, std::string> {
        ++fetches;
        read_whole(release.chunk_file(hash), bytes);
        return {};
    };
    const auto apply = [&](bool repair) {
        // A fresh install removes the parent of the install folder first; a repair keeps the tree
        // the fresh install just before it left.
        if (!repair) fs::remove_all(folder.parent_path());
        sync_all();
        fetches = 0;
        const auto start = Clock::now();
        check(static_cast<bool>(update::apply_release(folder, release.manifest, repair, fetch)),
              repair ? "repair" : "install");
        const double took = seconds_since(start);
        // An intact install must be repaired without a single fetch; any fetch stops the
        // benchmark.
        if (repair) check(fetches == 0, "the intact install is repaired from disk alone");
        return took;
    };
    const auto casync = [&] {
        fs::remove_all(casync_out);
        sync_all();
        const auto start = Clock::now();
        check(run({"casync", "extract", "--store=" + store.string(), index.string(),
                   casync_out.string()}),
              "casync extract");
        // This second sync is inside the timing, so writing casync's output back to disk is part
        // of its time.
        sync_all();
        return seconds_since(start);
    };
    const auto b3sum = [&] {
        sync_all();
        // The script's "$1" receives the folder and the "sh" after the script fills $0, so a path
        // with spaces passes through find and xargs -0 whole; the time includes the shell's start.
        return timed_run(
            {"sh", "-c", "find \"$1\" -type f -print0 | xargs -0 b3sum", "sh", folder.string()});
    };

    Paired fresh_loop, fresh_casync, repair;
    for (int r = 0; r < rounds; ++r) {
        // Even rounds run ours first and odd rounds the peer first, so caching and warm-up favour
        // neither side; the 0 stands until the peer runs after ours.
        const bool ours_first = r % 2 == 0;
        if (with_loop) {
            const double loop = ours_first ? 0 : plain_loop(release, loop_out);
            const double ours = apply(false);
            fresh_loop.add(ours, ours_first ? plain_loop(release, loop_out) : loop);
            fs::remove_all(loop_out);
        }
        const double peer = ours_first ? 0 : casync();
        const double ours = apply(false);
        fresh_casync.add(ours, ours_first ? casync() : peer);
        fs::remove_all(casync_out);

        const double sums = ours_first ? 0 : b3sum();
        // Repairs the install made just above, so it checks a complete tree, the same tree b3sum
        // reads.
        const double repaired = apply(true);
        repair.add(repaired, ours_first ? b3sum() : sums);
    }
    fs::remove_all(root / "install");

    std::string lines;
    if (with_loop) {
        lines += table_line("fresh install, " + title + ", vs read + hash + write + fsync loop",
                            fresh_loop, "s", "keep (about 1)", fresh_loop.ratio.median() <= 1.1);
    }
    lines += table_line("fresh install, " + title + ", vs casync extract + sync", fresh_casync, "s",
                        "at most 1", fresh_casync.ratio.median() <= 1);
    lines += table_line("repair of the intact install, " + title + ", vs b3sum of the tree", repair,
                        "s", "at most 2", repair.ratio.median() <= 2);
    return lines;
}

}  // namespace vorn::bench
