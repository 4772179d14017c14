// Shared pieces of the install benchmarks: timing, figures over rounds, trees of random files,
// and running the peer tools (curl, casync, b3sum, sync).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start);

// Stops the benchmark with a message when a step fails: figures from a broken run mean nothing.
void check(bool ok, const std::string& what);

// Values over the rounds of one measure.
class Figures {
public:
    void add(double value) { values_.push_back(value); }
    double min() const;
    double median() const;
    double max() const;
    bool empty() const { return values_.empty(); }

private:
    std::vector<double> values_;
};

// The launcher's time and its peer's, round by round, and their ratio in each round.
struct Paired {
    Figures ours, peer, ratio;  // ratio: ours over the peer's

    void add(double ours_value, double peer_value);
};

// One line of the results table; `rate` prints the peer's time over ours instead.
std::string table_line(const std::string& name, const Paired& paired, const std::string& unit,
                       const std::string& aim, bool met, bool rate = false);

// One file of a tree to make.
struct TreeFile {
    std::string path;
    std::size_t size = 0;
};

// `count` files of `size` bytes each, give or take `spread` bytes, in folders of 100.
std::vector<TreeFile> tree_layout(int count, std::size_t size, std::size_t spread,
                                  std::uint64_t seed);

// Writes the files with random bytes that no other file shares; the first is executable.
void write_tree(const fs::path& root, const std::vector<TreeFile>& files, std::uint64_t seed);

std::uint64_t tree_bytes(const std::vector<TreeFile>& files);

// The whole file's bytes, into a buffer whose room is reused; stops the benchmark when the file
// cannot be read.
void read_whole(const fs::path& path, std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_whole(const fs::path& path);

// Runs a program (searched in PATH) with its output thrown away; true when it exits with 0.
bool run(const std::vector<std::string>& args);

// Runs a program and times it; stops the benchmark when it fails.
double timed_run(const std::vector<std::string>& args);

// Empties the page cache's dirty pages of every file system, as a peer that ends with `sync`.
void sync_all();

}  // namespace vorn::bench
