// Shared pieces of the install benchmarks: timing, figures over rounds, trees of random files,
// and running the peer tools.
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

extern char** environ;

namespace vorn::bench {

// Measures on the steady clock, so a change of the wall clock during a round does not bend a
// figure; the result is in seconds as a double.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Exits with status 1 instead of throwing, so no caller has to unwind a half-made tree; the
// message goes to stderr.
void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    std::exit(1);
}

double Figures::min() const {
    return *std::min_element(values_.begin(), values_.end());
}

double Figures::max() const {
    return *std::max_element(values_.begin(), values_.end());
}

// Sorts a copy so the rounds keep their order; an even count takes the mean of the two middle
// values, e.g. 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
double Figures::median() const {
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

void Paired::add(double ours_value, double peer_value) {
    ours.add(ours_value);
    peer.add(peer_value);
    // The ratio is taken round by round, not from the two medians, so a round the machine slowed
    // moves both sides of its own ratio together.
    ratio.add(ours_value / peer_value);
}

std::string table_line(const std::string& name, const Paired& paired, const std::string& unit,
                       const std::string& aim, bool met, bool rate) {
    Figures shown;
    if (rate) {
        // Inverting reverses the order of the ratios, so the three inverted values are sorted
        // again in a Figures of their own: ratios 0.5 / 0.8 / 1.25 become 2, 1.25 and 0.8, printed
        // as 0.80 / 1.25 / 2.00.
        for (double value : {paired.ratio.min(), paired.ratio.median(), paired.ratio.max()})
            shown.add(1 / value);
    }
    const Figures& ratio = rate ? shown : paired.ratio;
    char line[512];
    // Times print with three significant digits and ratios with two decimals; snprintf cuts any
    // line longer than the 512-byte buffer.
    std::snprintf(line, sizeof line, "| %s | %.3g %s | %.3g %s | %.2f / %.2f / %.2f | %s | %s |\n",
                  name.c_str(), paired.ours.median(), unit.c_str(), paired.peer.median(),
                  unit.c_str(), ratio.min(), ratio.median(), ratio.max(), aim.c_str(),
                  met ? "met" : "missed");
    return line;
}

std::vector<TreeFile> tree_layout(int count, std::size_t size, std::size_t spread,
                                  std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<TreeFile> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Sizes fall in [size - spread, size + spread]: size 1000 and spread 10 give 990 to 1010
        // bytes. The same seed always gives the same layout.
        const std::size_t bytes = spread == 0 ? size : size - spread + random() % (2 * spread + 1);
        files.push_back(
            {"data/" + std::to_string(i / 100) + "/file-" + std::to_string(i) + ".pak", bytes});
    }
    return files;
}

void write_tree(const fs::path& root, const std::vector<TreeFile>& files, std::uint64_t seed) {
    // One generator runs through every file, so each file's bytes continue the stream where the
    // previous file's stopped.
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> words;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path path = root / files[i].path;
        fs::create_directories(path.parent_path());
        // Rounds up to whole 64-bit words so the buffer covers the file; 13 bytes draws two words,
        // and only 13 of their 16 bytes are written.
        words.resize((files[i].size + 7) / 8);
        for (auto& word : words) word = random();
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, i == 0 ? 0755 : 0644);
        check(fd >= 0, "create " + path.string());
        const auto* bytes = reinterpret_cast<const char*>(words.data());
        std::size_t done = 0;
        // Loops because write may take fewer bytes than asked; a zero-size file skips the loop and
        // stays empty.
        while (done < files[i].size) {
            const ssize_t n = ::write(fd, bytes + done, files[i].size - done);
            check(n > 0, "write " + path.string());
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
}

std::uint64_t tree_bytes(const std::vector<TreeFile>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) total += file.size;
    return total;
}

std::vector<std::uint8_t> read_whole(const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    read_whole(path, bytes);
    return bytes;
}

void read_whole(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open " + path.string());
    struct stat status {};
    check(::fstat(fd, &status) == 0, "stat " + path.string());
    // The buffer is sized from fstat, so an empty file needs no read; a read returning 0 before
    // the buffer is full stops the benchmark.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        check(n > 0, "read " + path.string());
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout goes to /dev/null; stderr stays with the benchmark, so a failing tool's message
    // still shows.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A spawn failure, such as a program not in PATH, returns false without waiting; a child that
    // exits nonzero or dies by a signal also counts as failed.
    if (spawned != 0) return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double timed_run(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    // The time covers spawning and waiting; the failure message reads args[1], so args needs at
    // least two entries.
    check(run(args), args[0] + " " + args[1]);
    return seconds_since(start);
}

void sync_all() {
    ::sync();
}

}  // namespace vorn::bench
