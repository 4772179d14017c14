// An apply that fails at any step, or whose process is killed at any moment, never leaves a
// half-written file in the install folder, and the next apply brings the folder to its target.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "release_fixture.h"
#include "vorn_update/apply.h"

// The apply's bulk sync of its staged files, taken over for the test: a child process can be
// killed the moment it returns, before anything is moved into place.
std::atomic<bool> kill_after_bulk_sync{false};

extern "C" int syncfs(int fd) noexcept {
    const int result = static_cast<int>(::syscall(SYS_syncfs, fd));
    if (kill_after_bulk_sync) ::raise(SIGKILL);
    return result;
}

// Each staged file's own write-back check, taken over too: it can report an I/O error that the
// sync of the whole file system kept quiet about. The early hint that starts the write-back is
// left alone; only the call that waits for it fails.
std::atomic<bool> fail_write_back{false};

extern "C" int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags) {
    if (fail_write_back && (flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_sync_file_range, fd, offset, count, flags));
}

// Removing a file by this name, taken over too: it fails as on a file the system will not let go
// (an immutable one, say).
std::atomic<const char*> fail_removal_of{nullptr};

extern "C" int unlinkat(int folder, const char* path, int flags) noexcept {
    const char* refused = fail_removal_of;
    if (refused != nullptr && std::string_view(path) == refused) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, folder, path, flags));
}

namespace vorn::update {
namespace {

using namespace testing;

std::vector<std::string> chunks_of(const std::string& bytes, std::size_t size) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < bytes.size(); at += size)
        chunks.push_back(bytes.substr(at, size));
    return chunks;
}

struct Fault {
    const char* name;
    std::function<void(const Scratch&, ChunkServer&)> inject;
    std::function<void(const Scratch&, ChunkServer&)> clear;
    std::size_t error;  // variant index of ApplyError
    bool before_moves;  // the folder and its state must be untouched
    int os_error = 0;
    Strays strays = Strays::refused;
};

// A file-size limit makes writes beyond it fail with EFBIG instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;

    void set(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        old_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    void reset() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, old_handler);
    }
};

TEST(FailedApply, LeavesTheFolderUntouchedOrRepairableAtEveryStep) {
    const Release old_release = make_release({
        {"vorn", {"engine-1", "engine-2"}, true},
        {"data/a.pak", {"alpha", "shared"}},
        {"data/b.pak", {"beta"}},
        {"only-old", {"only in the old release"}},
    });
    const Release new_release = make_release(
        {
            {"vorn", {"engine-1", "engine-3"}, true},
            {"data/a.pak", {"alpha", "shared"}},
            {"data/b.pak", {"beta-2", "shared"}},
            {"sub/new.bin", {std::string(5000, 'n')}},
        },
        2);

    FileSizeLimit limit;
    const auto folder_at = [](auto where) {
        return [where](const Scratch& s, ChunkServer&) {
            fs::remove(where(s));
            write_text(where(s) / "blocker", "x");
        };
    };
    const auto remove_at = [](auto where) {
        return [where](const Scratch& s, ChunkServer&) { fs::remove_all(where(s)); };
    };
    const auto staging = [](const Scratch& s) { return s.staging(); };
    const auto b_pak = [](const Scratch& s) { return s.folder() / "data/b.pak"; };
    const auto sub = [](const Scratch& s) { return s.folder() / "sub"; };
    const auto next_state = [](const Scratch& s) { return s.next_state(); };
    const auto state = [](const Scratch& s) { return s.state(); };

    const Fault faults[] = {
        {"staging name taken by a file",
         [](const Scratch& s, ChunkServer&) { write_text(s.staging(), "x"); }, remove_at(staging),
         2, true, ENOTDIR},
        {"fetch fails",
         [](const Scratch&, ChunkServer& server) {
             server.answer = [](const ChunkHash&,
                                int) -> Result<std::vector<std::uint8_t>, std::string> {
                 return fail(std::string("Can't reach the Vorn server."));
             };
         },
         [](const Scratch&, ChunkServer& server) { server.answer = nullptr; }, 0, true},
        {"fetch lies twice",
         [](const Scratch&, ChunkServer& server) {
             server.answer = [&server](const ChunkHash& hash, int) {
                 auto bytes = server.honest(hash);
                 bytes->back() ^= 0x20;
                 return bytes;
             };
         },
         [](const Scratch&, ChunkServer& server) { server.answer = nullptr; }, 1, true},
        {"staged file cannot be written", [&](const Scratch&, ChunkServer&) { limit.set(8); },
         [&](const Scratch&, ChunkServer&) { limit.reset(); }, 2, true, EFBIG},
        {"staged file's write-back fails",
         [](const Scratch&, ChunkServer&) { fail_write_back = true; },
         [](const Scratch&, ChunkServer&) { fail_write_back = false; }, 2, true, EIO},
        {"file cannot be renamed into place", folder_at(b_pak), remove_at(b_pak), 2, false, EISDIR},
        {"parent folder cannot be created",
         [](const Scratch& s, ChunkServer&) { write_text(s.folder() / "sub", "x"); },
         remove_at(sub), 2, false, ENOTDIR},
        {"dropped file cannot be removed",
         [](const Scratch&, ChunkServer&) { fail_removal_of = "only-old"; },
         [](const Scratch&, ChunkServer&) { fail_removal_of = nullptr; }, 2, false, EPERM},
        {"next state cannot be written", folder_at(next_state), remove_at(next_state), 2, true,
         EISDIR},
        {"state cannot be replaced", folder_at(state), remove_at(state), 2, false, EISDIR,
         Strays::allowed},
    };

    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Scratch scratch;
        ChunkServer server(old_release);
        server.add(new_release);
        ASSERT_TRUE(apply_release(scratch.folder(), old_release.manifest, false, server.fetch()));
        fault.inject(scratch, server);
        const auto folder_before = snapshot(scratch.folder());
        const auto state_before = read_all(scratch.state());

        const auto failed =
            apply_release(scratch.folder(), new_release.manifest, false, server.fetch());
        fault.clear(scratch, server);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().index(), fault.error);
        if (const auto* io = std::get_if<apply_error::Io>(&failed.error())) {
            EXPECT_EQ(io->code.value(), fault.os_error) << io->text();
        }
        if (fault.before_moves) {
            EXPECT_EQ(snapshot(scratch.folder()), folder_before);
            EXPECT_EQ(read_all(scratch.state()), state_before);
        }

        ASSERT_TRUE(apply_release(scratch.folder(), new_release.manifest, false, server.fetch()));
        EXPECT_TRUE(holds_exactly(scratch, new_release, fault.strays));
    }
}

TEST(FailedApply, AFailedWriteComesFirstAndStopsTheDownloads) {
    // Writes run behind the downloads: the chunk after a failed write may already be asked for,
    // but no more, and its own failure never hides the write's.
    std::vector<std::string> chunks;
    for (int i = 0; i < 8; ++i) chunks.push_back(std::string(4096, static_cast<char>('a' + i)));
    const Release release = make_release({{"big.pak", chunks, true}});
    Scratch scratch;
    ChunkServer server(release);
    server.answer = [&](const ChunkHash& hash,
                        int) -> Result<std::vector<std::uint8_t>, std::string> {
        if (hash == hash_of(chunks[0])) return server.honest(hash);
        return fail(std::string("Can't reach the Vorn server."));
    };
    FileSizeLimit limit;
    limit.set(1000);
    const auto result = apply_release(scratch.folder(), release.manifest, false, server.fetch());
    limit.reset();

    ASSERT_FALSE(result);
    const auto* io = std::get_if<apply_error::Io>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->code.value(), EFBIG);
    EXPECT_LE(server.total_calls, 2);
    EXPECT_FALSE(fs::exists(scratch.folder()));
}

// Two releases of many multi-chunk files that share some files and chunks.
std::pair<Release, Release> large_releases() {
    std::mt19937 random(7);
    const auto noise = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        return bytes;
    };
    std::vector<Content> one, two;
    for (int i = 0; i < 24; ++i) {
        const std::string path = "data/" + std::to_string(i % 4) + "/file-" + std::to_string(i);
        const auto base = chunks_of(noise(4096 * (2 + i % 5)), 4096);
        one.push_back({path, base, i == 0});
        auto changed = base;
        if (i % 3 != 0) changed[i % changed.size()] = noise(2048 + i);
        if (i % 5 == 1) changed.push_back(base.front());
        if (i % 7 != 3) two.push_back({path, changed, i == 0});
    }
    for (int i = 0; i < 4; ++i)
        two.push_back({"new/" + std::to_string(i), chunks_of(noise(10000), 4096)});
    // A file in one release is a folder in the other, each way round.
    one.push_back({"flip", chunks_of(noise(9000), 4096)});
    two.push_back({"flip/inner", chunks_of(noise(9000), 4096)});
    one.push_back({"flop/inner/deep", chunks_of(noise(9000), 4096)});
    two.push_back({"flop", chunks_of(noise(9000), 4096)});
    return {make_release(one, 1), make_release(two, 2)};
}

// Every file in the folder is some release's version of that path, never a mix.
::testing::AssertionResult only_whole_files(const Scratch& scratch, const Release& a,
                                            const Release& b) {
    for (const auto& [path, bytes] : snapshot(scratch.folder())) {
        if (bytes == "folder") continue;
        const bool from_a = a.files.contains(path) && a.files.at(path) == bytes;
        const bool from_b = b.files.contains(path) && b.files.at(path) == bytes;
        if (!from_a && !from_b)
            return ::testing::AssertionFailure() << path << " is neither release's";
    }
    return ::testing::AssertionSuccess();
}

TEST(KilledApply, NeverLeavesAMixedFileAndTheNextApplyConverges) {
    const auto [one, two] = large_releases();
    Scratch scratch;
    ChunkServer server(one);
    server.add(two);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
    const auto full = std::chrono::steady_clock::now() - started;

    std::mt19937 random(11);
    int killed = 0;
    for (int round = 0; round < 10; ++round) {
        const Release& target = round % 2 == 0 ? two : one;
        const bool repair = round % 3 == 2;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool applied = static_cast<bool>(
                apply_release(scratch.folder(), target.manifest, repair, server.fetch()));
            ::_exit(applied ? 0 : 1);
        }
        std::this_thread::sleep_for(full *
                                    std::uniform_real_distribution<double>(0.0, 1.2)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        killed += WIFSIGNALED(status) ? 1 : 0;
        EXPECT_TRUE(only_whole_files(scratch, one, two));

        // Files of the other release that the killed apply moved in before the state said so
        // stay as strays; everything the target lists is exact.
        ASSERT_TRUE(apply_release(scratch.folder(), target.manifest, false, server.fetch()));
        EXPECT_TRUE(holds_exactly(scratch, target, Strays::allowed));
        EXPECT_TRUE(only_whole_files(scratch, one, two));
    }
    EXPECT_GE(killed, 3) << "too few applies were interrupted to show anything";
}

TEST(KilledApply, AfterTheBulkSyncLeavesWholeStagedFilesAndAnUntouchedFolder) {
    const auto [one, two] = large_releases();
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "update");
        Scratch scratch;
        ChunkServer server(one);
        server.add(two);
        ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
        // The repair has one file to rewrite: another release's version of it.
        if (repair) write_text(scratch.folder() / "data/1/file-1", two.files.at("data/1/file-1"));
        const Release& target = repair ? one : two;
        const auto folder_before = snapshot(scratch.folder());
        const auto state_before = read_all(scratch.state());

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kill_after_bulk_sync = true;
            [[maybe_unused]] const auto never =
                apply_release(scratch.folder(), target.manifest, repair, server.fetch());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        EXPECT_EQ(snapshot(scratch.folder()), folder_before);
        EXPECT_EQ(read_all(scratch.state()), state_before);
        // Every file that differs was staged whole; nothing else was.
        std::map<std::string, std::string> differing;
        for (const auto& [path, bytes] : target.files) {
            const auto found = folder_before.find(path);
            if (found == folder_before.end() || found->second != bytes) differing[path] = bytes;
        }
        auto staged = snapshot(scratch.staging());
        std::erase_if(staged, [](const auto& entry) { return entry.second == "folder"; });
        EXPECT_EQ(staged, differing);
        // Not vacuous: the update stages many files, the repair only the damaged one.
        if (repair)
            EXPECT_EQ(differing.size(), 1u);
        else
            EXPECT_GT(differing.size(), 10u);

        ASSERT_TRUE(apply_release(scratch.folder(), target.manifest, repair, server.fetch()));
        EXPECT_TRUE(holds_exactly(scratch, target));
    }
}

}  // namespace
}  // namespace vorn::update
