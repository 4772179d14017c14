// Apply and repair throughput of the update library against plain file calls in the same run,
// the peak resident memory while applying, and the time to plan two large manifests.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorn_update/apply.h"
#include "vorn_update/blake3.h"
#include "vorn_update/plan.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn::update;
using Clock = std::chrono::steady_clock;

// 256 chunks of 4 MiB make 1 GiB, in 16 files of 16 chunks (64 MiB each). total_bytes is a double
// so rates divide without integer truncation.
constexpr std::size_t chunk_size = 4 << 20;
constexpr int chunk_count = 256;
constexpr int chunks_per_file = 16;
constexpr double total_bytes = double(chunk_size) * chunk_count;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Any failed check prints its reason and ends the whole benchmark with exit status 1.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark failed: %s\n", what);
        std::exit(1);
    }
}

// The chunk server: one random block, stamped with the chunk's number so every chunk differs.
struct Source {
    // One 4 MiB buffer of pseudo-random bytes. The fixed seed makes every run produce the same
    // chunks and hashes. number_of maps a chunk's hash text back to its number, so a fetch can
    // rebuild the bytes from the hash alone.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(chunk_size);
    std::unordered_map<std::string, int> number_of;  // by hash text

    Source() {
        std::mt19937_64 random(1);
        // chunk_size is a multiple of 8, so every 64-bit word fits whole.
        for (std::size_t at = 0; at < block.size(); at += 8) {
            const std::uint64_t word = random();
            std::memcpy(block.data() + at, &word, 8);
        }
    }
    // Copies the whole block, then overwrites its first sizeof(int) bytes with the chunk's number
    // in native byte order. Chunks 3 and 4 therefore differ only in those leading bytes, which is
    // enough to give each a distinct hash.
    void fill(int number, std::vector<std::uint8_t>& bytes) const {
        bytes = block;
        std::memcpy(bytes.data(), &number, sizeof number);
    }
};

Manifest make_release(Source& source) {
    Manifest manifest;
    manifest.product = Product::game(Edition{"bench"});
    manifest.version = "1";
    manifest.sequence = 1;
    std::vector<std::uint8_t> bytes;
    // A new file starts at every sixteenth chunk: number 0 opens part-0, 16 opens part-1, and 240
    // opens part-15. Each chunk then goes to the newest file and adds 4 MiB to its size.
    for (int number = 0; number < chunk_count; ++number) {
        if (number % chunks_per_file == 0) {
            manifest.files.push_back(
                {"data/part-" + std::to_string(number / chunks_per_file) + ".pak", 0, false, {}});
        }
        source.fill(number, bytes);
        const ChunkHash hash = blake3(bytes);
        source.number_of[to_text(hash)] = number;
        manifest.files.back().chunks.push_back({hash, static_cast<std::uint32_t>(chunk_size)});
        manifest.files.back().size += chunk_size;
    }
    // chunk_count is positive, so at least one file exists; the first one is marked executable and
    // becomes the release's run target.
    manifest.files.front().executable = true;
    manifest.run = manifest.files.front().path;
    return manifest;
}

void write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // write can return fewer bytes than asked, so the loop continues from where it stopped. A zero
    // or negative return fails the check rather than looping forever.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        check(n > 0, "baseline write");
        done += static_cast<std::size_t>(n);
    }
}

// Plain file calls: make each chunk's bytes as the server does, hash, write, fsync each file.
double baseline_fresh(const Source& source, const Manifest& manifest, const fs::path& folder) {
    // Files are named by their index, not by the manifest path. The count of chunks runs across
    // files, so chunk i of file f is number f*16+i, the same numbering make_release used. The
    // folder's removal falls outside the timed span.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto start = Clock::now();
    std::vector<std::uint8_t> bytes;
    int number = 0;
    for (std::size_t file = 0; file < manifest.files.size(); ++file) {
        const int fd =
            ::open((folder / std::to_string(file)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        check(fd >= 0, "baseline open");
        for (std::size_t i = 0; i < manifest.files[file].chunks.size(); ++i, ++number) {
            source.fill(number, bytes);
            check(blake3(bytes) == manifest.files[file].chunks[i].hash, "baseline hash");
            write_all(fd, bytes);
        }
        check(::fsync(fd) == 0, "baseline fsync");
        ::close(fd);
    }
    const double took = seconds_since(start);
    fs::remove_all(folder);
    return took;
}

// Plain file calls: read each installed file chunk by chunk, hash, write a copy, fsync it.
double baseline_repair(const Manifest& manifest, const fs::path& installed,
                       const fs::path& folder) {
    // Reads the files apply_release installed in `installed`, so it needs a completed fresh apply
    // before it. Each chunk is read fully into the 4 MiB buffer before hashing, looping over short
    // reads.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto start = Clock::now();
    std::vector<std::uint8_t> bytes(chunk_size);
    for (std::size_t file = 0; file < manifest.files.size(); ++file) {
        const int in = ::open((installed / manifest.files[file].path).c_str(), O_RDONLY);
        const int out =
            ::open((folder / std::to_string(file)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        check(in >= 0 && out >= 0, "baseline open");
        for (const Chunk& chunk : manifest.files[file].chunks) {
            std::size_t done = 0;
            while (done < chunk.size) {
                const ssize_t n = ::read(in, bytes.data() + done, chunk.size - done);
                check(n > 0, "baseline read");
                done += static_cast<std::size_t>(n);
            }
            check(blake3(bytes) == chunk.hash, "baseline hash");
            write_all(out, bytes);
        }
        // One fsync per output file, after all its chunks, as in baseline_fresh.
        check(::fsync(out) == 0, "baseline fsync");
        ::close(in);
        ::close(out);
    }
    const double took = seconds_since(start);
    fs::remove_all(folder);
    return took;
}

double peak_rss_mib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the peak over the
    // whole process so far, baselines included.
    return usage.ru_maxrss / 1024.0;
}

// Two releases of 100,000 files: most unchanged, some changed, added or dropped.
std::pair<Manifest, Manifest> large_manifests() {
    // The fixed seed makes both manifests the same on every run. Each chunk has random hash bytes
    // and a size from 1 to 2^20.
    std::mt19937_64 random(2);
    const auto chunk = [&] {
        Chunk c;
        for (auto& byte : c.hash.bytes) byte = static_cast<std::uint8_t>(random());
        c.size = 1 + random() % (1 << 20);
        return c;
    };
    Manifest old_release, new_release;
    // Paths spread over 997 folders, and each file has 1 to 3 chunks (1 + i % 3). Of every 20
    // files, number 0 is dropped, number 1 gets a new last chunk and number 2 is renamed. That
    // keeps 95,000 files, and the loop below adds 5,000 named added/95000 to added/99999.
    for (int i = 0; i < 100'000; ++i) {
        File file{"data/" + std::to_string(i % 997) + "/asset-" + std::to_string(i) + ".pak",
                  0,
                  false,
                  {}};
        for (int c = 0, n = 1 + i % 3; c < n; ++c) file.chunks.push_back(chunk());
        for (const auto& c : file.chunks) file.size += c.size;
        old_release.files.push_back(file);
        if (i % 20 == 0) continue;                      // dropped
        if (i % 20 == 1) file.chunks.back() = chunk();  // changed
        if (i % 20 == 2) file.path += ".new";           // moved
        // The size is recounted because a changed chunk alters it.
        file.size = 0;
        for (const auto& c : file.chunks) file.size += c.size;
        new_release.files.push_back(file);
    }
    while (new_release.files.size() < 100'000) {
        new_release.files.push_back(
            {"added/" + std::to_string(new_release.files.size()), 0, false, {chunk()}});
        new_release.files.back().size = new_release.files.back().chunks[0].size;
    }
    return {old_release, new_release};
}

// Returns the fastest of `runs` timings, in seconds; runs must be at least 1, or the 1e9 start
// value comes back.
template <class F>
double best_of(int runs, F f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument, when given, picks the working folder; it is wiped at the start and at
    // the end.
    const fs::path root =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vorn-update-bench";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path folder = root / "game" / "bench";
    const fs::path plain = root / "plain";

    Source source;
    const Manifest manifest = make_release(source);
    // fetches counts the chunk downloads apply_release asks for. Unknown hashes make number_of.at
    // throw.
    int fetches = 0;
    const FetchChunk fetch =
        [&](const ChunkHash& hash,
            std::vector<std::uint8_t>& bytes) -> vorn::Result<void, std::string> {
        ++fetches;
        source.fill(source.number_of.at(to_text(hash)), bytes);
        return {};
    };

    // Two rounds, the baseline first in one and second in the other, keeping the best of each,
    // so that neither gains from the order in which the disk sees them.
    double fresh_base = 1e9, fresh_apply = 1e9, repair_base = 1e9, repair_apply = 1e9;
    // Removing root/game makes every fresh apply start from nothing.
    const auto apply_fresh = [&] {
        fs::remove_all(root / "game");
        const auto start = Clock::now();
        check(static_cast<bool>(apply_release(folder, manifest, false, fetch)), "apply");
        fresh_apply = std::min(fresh_apply, seconds_since(start));
    };
    // Runs over the files the last fresh apply left. With all of them intact, the repair must
    // fetch nothing; any fetch fails the check.
    const auto apply_repair = [&] {
        fetches = 0;
        const auto start = Clock::now();
        check(static_cast<bool>(apply_release(folder, manifest, true, fetch)), "repair");
        repair_apply = std::min(repair_apply, seconds_since(start));
        check(fetches == 0, "repair took every chunk from disk");
    };
    // Round 0 runs baseline then apply for both fresh and repair, and round 1 runs apply then
    // baseline. baseline_repair always reads a folder that apply_fresh has just filled.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) fresh_base = std::min(fresh_base, baseline_fresh(source, manifest, plain));
        apply_fresh();
        if (round == 1) fresh_base = std::min(fresh_base, baseline_fresh(source, manifest, plain));
        if (round == 0)
            repair_base = std::min(repair_base, baseline_repair(manifest, folder, plain));
        apply_repair();
        if (round == 1)
            repair_base = std::min(repair_base, baseline_repair(manifest, folder, plain));
    }
    // Read before the large manifests are built, so the peak covers the applies and baselines
    // only.
    const double rss = peak_rss_mib();
    fs::remove_all(root);

    const auto [old_release, new_release] = large_manifests();
    Plan plan;
    const double plan_update =
        best_of(5, [&] { plan = plan_install(&old_release, new_release.files, false); });
    // The write count is taken now because the repair and fresh plans overwrite plan.
    const std::size_t update_writes = plan.write.size();
    const double plan_repair =
        best_of(5, [&] { plan = plan_install(&old_release, new_release.files, true); });
    const double plan_fresh =
        best_of(5, [&] { plan = plan_install(nullptr, new_release.files, false); });

    // Decimal MB/s: 1,073,741,824 bytes in 0.5 s gives 2147 MB/s. The percentage is the baseline's
    // time over apply's, e.g. 0.45 s over 0.5 s prints 90.0%.
    const auto mbps = [](double s) { return total_bytes / s / 1e6; };
    std::printf("apply, fresh 1 GiB (256 x 4 MiB)  %7.0f MB/s  baseline %7.0f MB/s  %5.1f%%\n",
                mbps(fresh_apply), mbps(fresh_base), 100 * fresh_base / fresh_apply);
    std::printf("repair, intact 1 GiB              %7.3f s     baseline %7.3f s     %5.1f%%\n",
                repair_apply, repair_base, 100 * repair_base / repair_apply);
    // The printed bound is two chunks plus 32 MiB, i.e. 40 MiB; it is only shown beside the
    // measurement, never checked.
    std::printf("peak resident memory              %7.1f MiB   bound %.0f MiB\n", rss,
                2.0 * chunk_size / (1 << 20) + 32);
    std::printf("plan 2 x 100,000 files, update    %7.1f ms    (%zu files to write)\n",
                plan_update * 1e3, update_writes);
    std::printf("plan 2 x 100,000 files, repair    %7.1f ms\n", plan_repair * 1e3);
    std::printf("plan 100,000 files, fresh         %7.1f ms\n", plan_fresh * 1e3);
    return 0;
}
