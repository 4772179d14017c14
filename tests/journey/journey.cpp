// The journey's world and its launcher runs.
#include "journey.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "vorn_test_support/seed.h"

namespace vorn::journey {

namespace x = kit::x11_testing;
using Clock = std::chrono::steady_clock;

namespace {

// Passed to every DevServer start, so a restarted server listens on the same port as before.
constexpr int dev_port = 8443;
// Exactly 1048576 bytes. The game's packs are 6, 3 and 3 of these, so each pack ends on a chunk
// boundary.
constexpr std::uint32_t chunk_size = 1024 * 1024;

// Noise from a fixed seed: the same name gives the same bytes, and no two chunks are alike.
std::string noise(const std::string& seed, std::size_t bytes) {
    // The seed's characters form the seed sequence, so equal names give equal streams and the
    // names world, music and voices give different ones.
    std::seed_seq seq(seed.begin(), seed.end());
    std::mt19937_64 random(seq);
    std::string out(bytes, '\0');
    // Each 64-bit draw fills eight bytes, lowest byte first. The inner bound stops at the end, so
    // 10 bytes take two draws and drop the last six bytes of the second.
    for (std::size_t i = 0; i < bytes; i += 8) {
        const std::uint64_t word = random();
        for (std::size_t k = 0; k < 8 && i + k < bytes; ++k) out[i + k] = char(word >> (8 * k));
    }
    return out;
}

}  // namespace

World::World() {
    home_ = root_.path() / "home";
    bin_ = root_.path() / "bin";
    server_data_ = root_.path() / "server";
    shots_ = fs::path(VORN_SCREENSHOT_DIR) / "journey";
    for (const fs::path& dir : {home_, bin_, server_data_, shots_}) fs::create_directories(dir);
    // When main recorded a reason the world cannot stand, the folders exist but no launcher is
    // copied and nothing is seeded; why_not then makes every test's SetUp fail.
    why_not_ = world_error();
    if (!why_not_.empty()) return;
    copy_launcher(launcher_copy());
    test_support::seed_editions(server_data_, {{"beta", "Vorn Beta", true}});
}

World::~World() {
    stop_server();
}

void World::start_server(const std::vector<std::string>& faults) {
    // The old server is released before the new one is made, so the two never hold the port at
    // once, and calling this again restarts rather than adds a server.
    server_.reset();
    server_ = std::make_unique<test_support::DevServer>(
        test_support::DevServer::Options{server_data_, faults, std::nullopt, dev_port});
}

void World::stop_server() {
    server_.reset();
}

// overwrite_existing lets a fresh copy replace one already there, and the owner's read, write and
// execute bits are added to whatever the copy carried.
void World::copy_launcher(const fs::path& where) const {
    fs::create_directories(where.parent_path());
    fs::copy_file(VORN_LAUNCHER_DEV, where, fs::copy_options::overwrite_existing);
    fs::permissions(where, fs::perms::owner_all, fs::perm_options::add);
}

std::vector<Played> World::played() const {
    return read_played(state_dir() / "played.log");
}

// One string per line of the launcher log, oldest first, without the newlines.
std::vector<std::string> World::launcher_runs() const {
    std::vector<std::string> runs;
    std::istringstream lines(read_file(state_dir() / "launcher.log"));
    for (std::string line; std::getline(lines, line);) runs.push_back(line);
    return runs;
}

std::map<std::string, std::string> World::game_files(const std::string& version) const {
    // 1.1 changes its version file and the music; the rest stays byte for byte.
    const std::string music_seed = version == "1.0.0" ? "music" : "music " + version;
    // The script is the built demo game read from disk. The three packs are 6, 3 and 3 MiB of
    // noise, 12 MiB in all, and world and voices use fixed seeds for every version.
    return {
        {"vorn", read_file(VORN_DEMO_GAME)},
        {"data/version.txt", version + " (journey)\n"},
        {"data/levels/level-1.txt", "Level 1: the shore of Dorv.\n"},
        {"data/world.pak", noise("world", 6 * chunk_size)},
        {"data/music.pak", noise(music_seed, 3 * chunk_size)},
        {"data/voices.pak", noise("voices", 3 * chunk_size)},
    };
}

// Every file of game_files goes into the game/beta release with the chunk size above.
void World::publish_game(const std::string& version, std::uint64_t sequence) {
    test_support::SeedRelease release{"game/beta", version, sequence, "vorn", {}};
    release.chunk_size = chunk_size;
    for (auto& [path, content] : game_files(version))
        release.files.push_back({path, content, path == "vorn"});
    test_support::seed_release(server_data_, release);
}

// No window id is given, so the picture is of the whole screen, unlike WindowDriver::shot.
void World::save_screen(const std::string& name) const {
    x::run({VORN_X11_SCREENSHOT, (shots_ / (name + ".png")).string()});
}

// Scratch shots go to the home's parent, the temp root, outside the launcher's home.
Launch::Launch(const World& world, const fs::path& executable,
               const std::vector<std::string>& environment)
    : WindowDriver(world.screenshots(), world.home().parent_path()), world_(world) {
    // env removes XDG_DATA_HOME and XDG_STATE_HOME and sets HOME, so the launcher's folders fall
    // under the world's home. The extra variables come next, then the executable.
    std::vector<std::string> argv = {
        "env", "-u", "XDG_DATA_HOME", "-u", "XDG_STATE_HOME", "HOME=" + world.home().string()};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(executable.string());
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    {
        // The header is written before the size is taken, so the output printed on failure starts
        // after it.
        std::ofstream(world.launcher_output(), std::ios::app)
            << "== " << (test ? test->name() : "") << ": " << executable.string() << "\n";
    }
    std::error_code error;
    // With an error set, file_size returns the largest value, so a log that cannot be measured
    // prints nothing on failure.
    output_from_ = fs::file_size(world.launcher_output(), error);
    const int log = ::open(world.launcher_output().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    pid_ = x::spawn(argv, log, -1, log);
    // If open failed, log is -1 and nothing is closed.
    if (log >= 0) ::close(log);
}

// Waiting for the window to go keeps the next Launch's find from picking up this run's window.
Launch::~Launch() {
    if (pid_ > 0) {
        x::stop(pid_);
        x::eventually([] { return x::find_window("^Vorn$").empty(); });
    }
    // Only a failed test prints the launcher's output, and only what this run appended from
    // output_from_ on.
    if (!testing::Test::HasFailure()) return;
    const std::string output = read_file(world_.launcher_output());
    if (output.size() > output_from_)
        std::cerr << "The launcher's output (" << world_.launcher_output().string() << "):\n"
                  << output.substr(output_from_) << "\n";
}

// Polls every 10 ms with WNOHANG, and a zero timeout gives a single check, which running uses.
// Once the child is reaped, pid_ is -1, so later calls return nullopt and the destructor stops
// nothing. A launcher ended by SIGTERM gives -15.
std::optional<int> Launch::exit_status(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    for (auto end = Clock::now() + timeout;; std::this_thread::sleep_for(10ms)) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        if (Clock::now() >= end) return std::nullopt;
    }
}

}  // namespace vorn::journey
