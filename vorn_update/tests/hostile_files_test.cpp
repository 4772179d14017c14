// Hostile things in and beside an install folder: installed-state files that block, never end or
// are links; links where folders belong; releases that turn a file into a folder and back; and
// two applies on one folder at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "bounded_run.h"
#include "fetch_gate.h"
#include "release_fixture.h"
#include "stand_ins.h"
#include "vorn_update/apply.h"
#include "vorn_update/plan.h"

namespace vorn::update {
namespace {

using namespace testing;

const Release small = make_release({{"vorn", {"engine"}, true}, {"data/a.pak", {"alpha"}}});

TEST(HostileInstalledState, ReadsAsNothingInstalledAtOnce) {
    for (const test_support::StandIn& hostile : test_support::stand_ins) {
        SCOPED_TRACE(hostile.name);
        Scratch scratch;
        fs::create_directories(scratch.folder());
        hostile.make(scratch.state(), write_manifest_json(small.manifest));
        EXPECT_TRUE(
            test_support::bounded_run([&] { return !read_installed_manifest(scratch.folder()); }));
    }
}

TEST(HostileInstalledState, AnApplyWritesEverythingAndReplacesItByItsOwn) {
    for (const test_support::StandIn& hostile : test_support::stand_ins) {
        if (std::string_view(hostile.name) == "folder") continue;  // cannot be renamed over
        SCOPED_TRACE(hostile.name);
        Scratch scratch;
        ChunkServer server(small);
        fs::create_directories(scratch.folder());
        hostile.make(scratch.state(), write_manifest_json(small.manifest));
        EXPECT_TRUE(test_support::bounded_run([&] {
            return apply_release(scratch.folder(), small.manifest, false, server.fetch()) &&
                   server.total_calls == 2 && holds_exactly(scratch, small);
        }));
        EXPECT_FALSE(fs::is_symlink(scratch.state()));
    }
}

TEST(HostileInstalledState, ALinkAtASiblingNameIsReplacedNotWrittenThrough) {
    for (const char* extension : {"json.next", "lock"}) {
        SCOPED_TRACE(extension);
        Scratch scratch;
        ChunkServer server(small);
        const fs::path outside = scratch.root() / "outside.txt";
        write_text(outside, "keep me");
        fs::create_directories(scratch.folder());
        const fs::path sibling = sibling_path(scratch.folder(), extension);
        fs::create_symlink(outside, sibling);

        ASSERT_TRUE(apply_release(scratch.folder(), small.manifest, false, server.fetch()));
        EXPECT_TRUE(holds_exactly(scratch, small));
        EXPECT_EQ(read_all(outside), "keep me");
        EXPECT_FALSE(fs::is_symlink(sibling));
    }
}

// No special file at an installed file's name is read as the file or waited for: a repair or an
// update puts the file back, as it does for any other wrong file. An empty file is planned by its
// length alone, which a special file shares with it.
TEST(SpecialFileInTheInstallFolder, IsReplacedByTheFileWithoutWaitingForIt) {
    const Release one =
        make_release({{"vorn", {"engine"}, true}, {"data/a.txt", {"alpha"}}, {"data/empty", {}}});
    const Release two = make_release(
        {{"vorn", {"engine-2"}, true}, {"data/a.txt", {"alpha"}}, {"data/empty", {}}}, 2);
    std::string not_made;
    for (const test_support::SpecialFile& special : test_support::special_files) {
        for (const bool repair : {true, false}) {
            SCOPED_TRACE(std::string(special.name) + (repair ? ", repair" : ", update"));
            const Release& to = repair ? one : two;
            Scratch scratch;
            ChunkServer server(one);
            server.add(two);
            ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
            bool made = true;
            for (const char* path : {"data/a.txt", "data/empty"}) {
                fs::remove(scratch.folder() / path);
                made = made && special.make(scratch.folder() / path);
            }
            if (!made) {
                not_made += std::string(" ") + special.name;
                continue;
            }
            EXPECT_TRUE(test_support::bounded_run([&] {
                return apply_release(scratch.folder(), to.manifest, repair, server.fetch()) &&
                       holds_exactly(scratch, to);
            }));
        }
    }
    if (!not_made.empty()) GTEST_SKIP() << "could not make here:" << not_made;
}

// The lock file is ours: anything else at its name is an obstacle, neither opened nor locked.
TEST(SpecialFileBesideTheInstallFolder, AtTheLockNameMakesWayForTheLock) {
    std::string not_made;
    for (const test_support::SpecialFile& special : test_support::special_files) {
        SCOPED_TRACE(special.name);
        Scratch scratch;
        ChunkServer server(small);
        const fs::path lock = sibling_path(scratch.folder(), "lock");
        fs::create_directories(lock.parent_path());
        if (!special.make(lock)) {
            not_made += std::string(" ") + special.name;
            continue;
        }
        EXPECT_TRUE(test_support::bounded_run([&] {
            return apply_release(scratch.folder(), small.manifest, false, server.fetch()) &&
                   holds_exactly(scratch, small);
        }));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
    }
    if (!not_made.empty()) GTEST_SKIP() << "could not make here:" << not_made;
}

// An outside folder with its own copy of a folder of the release, reached through a link.
struct Outside {
    fs::path root;
    std::map<std::string, std::string> before;

    Outside(const Scratch& scratch, const Release& release, std::string_view folder)
        : root(scratch.root() / "outside") {
        for (const auto& [path, bytes] : release.files) {
            if (path.starts_with(std::string(folder) + "/"))
                write_text(root / path.substr(folder.size() + 1), bytes);
        }
        write_text(root / "precious.txt", "keep me");
        before = snapshot(root);
    }
};

TEST(LinkInTheInstallFolder, IsNeverAWayOut) {
    const Release one = make_release({
        {"vorn", {"engine"}, true},
        {"data/a.pak", {"alpha"}},
        {"data/deep/b.pak", {"beta"}},
    });
    const Release two = make_release({{"vorn", {"engine"}, true}, {"data/a.pak", {"alpha-2"}}}, 2);
    const Release three = make_release({{"vorn", {"engine"}, true}}, 3);
    struct Case {
        const char* name;
        const Release& to;
        bool repair;
        const char* linked;  // the folder replaced by a link to an outside copy
        Strays strays;       // a link where the release needs nothing is left alone
    };
    const Case cases[] = {
        {"repair", one, true, "data", Strays::refused},
        {"update of a file inside", two, false, "data", Strays::refused},
        {"update that drops the folder's files", three, false, "data", Strays::allowed},
        {"link deeper down", two, false, "data/deep", Strays::allowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        ChunkServer server(one);
        server.add(two);
        ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
        const Outside outside(scratch, one, c.linked);
        fs::remove_all(scratch.folder() / c.linked);
        fs::create_directory_symlink(outside.root, scratch.folder() / c.linked);

        // The files behind the link are not where the installed state says: planned again.
        const auto present = keep_present_files(scratch.folder(), one.manifest);
        EXPECT_EQ(present.files.size(), c.linked == std::string_view("data") ? 1u : 2u);

        ASSERT_TRUE(apply_release(scratch.folder(), c.to.manifest, c.repair, server.fetch()));
        EXPECT_TRUE(holds_exactly(scratch, c.to, c.strays));
        EXPECT_EQ(snapshot(outside.root), outside.before);
    }
}

TEST(FileAndFolder, AReleaseMayTurnOneIntoTheOtherBothWays) {
    const Release file = make_release({
        {"vorn", {"engine"}, true},
        {"lib", {"a single library file"}},
        {"data/pack", {"pack"}},
    });
    const Release folder = make_release(
        {
            {"vorn", {"engine"}, true},
            {"lib/one.so", {"one"}},
            {"lib/deeper/two.so", {"two"}},
            {"data/pack/part-1", {"part 1"}},
        },
        2);
    Scratch scratch;
    ChunkServer server(file);
    server.add(folder);
    const auto apply = [&](const Release& release, bool repair) {
        return apply_release(scratch.folder(), release.manifest, repair, server.fetch());
    };
    ASSERT_TRUE(apply(file, false));
    for (bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "update");
        ASSERT_TRUE(apply(folder, repair));
        EXPECT_TRUE(holds_exactly(scratch, folder));
        ASSERT_TRUE(apply(file, repair));
        EXPECT_TRUE(holds_exactly(scratch, file));
    }
}

TEST(FileAndFolder, WhatTheUserPutInTheWayStays) {
    const Release one = make_release({{"vorn", {"engine"}, true}, {"lib", {"library"}}});
    const Release two = make_release({{"vorn", {"engine"}, true}, {"lib/one.so", {"one"}}}, 2);
    Scratch scratch;
    ChunkServer server(one);
    server.add(two);
    ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
    // The installed state does not know "saves", so it is not the installed release's to clear.
    write_text(scratch.folder() / "saves", "the user's");
    const Release three =
        make_release({{"vorn", {"engine"}, true}, {"saves/slot-1", {"empty slot"}}}, 3);
    server.add(three);
    const auto failed = apply_release(scratch.folder(), three.manifest, false, server.fetch());
    ASSERT_FALSE(failed);
    EXPECT_EQ(std::get<apply_error::Io>(failed.error()).code.value(), ENOTDIR);
    EXPECT_EQ(read_all(scratch.folder() / "saves"), "the user's");
}

TEST(FileAndFolder, AfterMovesCutShortAnyLaterReleaseInstalls) {
    const Release one = make_release({
        {"vorn", {"engine"}, true},
        {"lib", {"a single library file"}},
        {"data/pack/part-1", {"part 1"}},
    });
    // Moved in manifest order: the user's folder at "zz" stops the moves after the flips.
    const Release two = make_release(
        {
            {"vorn", {"engine"}, true},
            {"lib/one.so", {"one"}},
            {"data/pack", {"pack"}},
            {"zz", {"last"}},
        },
        2);
    // The first layout again, published anew: the installed state still names it.
    const Release three = make_release(
        {
            {"vorn", {"engine"}, true},
            {"lib", {"a single library file"}},
            {"data/pack/part-1", {"part 1"}},
        },
        3);
    Scratch scratch;
    ChunkServer server(one);
    server.add(two);
    server.add(three);
    ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));
    write_text(scratch.folder() / "zz" / "the user's", "keep me");
    ASSERT_FALSE(apply_release(scratch.folder(), two.manifest, false, server.fetch()));
    ASSERT_TRUE(fs::is_directory(scratch.folder() / "lib"));
    ASSERT_TRUE(fs::is_regular_file(scratch.folder() / "data/pack"));

    ASSERT_TRUE(apply_release(scratch.folder(), three.manifest, false, server.fetch()));
    EXPECT_TRUE(holds_exactly(scratch, three, Strays::allowed));
    EXPECT_EQ(read_all(scratch.folder() / "zz" / "the user's"), "keep me");
}

TEST(TwoApplies, OnOneFolderTheSecondWaitsForTheFirst) {
    const Release one = make_release({{"vorn", {"engine"}, true}, {"data/a.pak", {"alpha"}}});
    const Release two =
        make_release({{"vorn", {"engine-2"}, true}, {"data/b.pak", {"beta", "gamma"}}}, 2);
    for (const bool other_process : {false, true}) {
        SCOPED_TRACE(other_process ? "another process" : "this process");
        Scratch scratch;
        ChunkServer server(one);
        server.add(two);
        Gate gate;

        // The first apply stops inside its first fetch, past the point where it has cleared and
        // begun to fill the staging folder.
        const FetchChunk first_fetch = gate.wrap(server.fetch());
        std::thread first_thread;
        pid_t first_process = -1;
        std::atomic<bool> first_applied{false};
        if (other_process) {
            first_process = ::fork();
            if (first_process == 0) {
                ::_exit(apply_release(scratch.folder(), one.manifest, false, first_fetch) ? 0 : 1);
            }
        } else {
            first_thread = std::thread([&] {
                first_applied = static_cast<bool>(
                    apply_release(scratch.folder(), one.manifest, false, first_fetch));
            });
        }
        ASSERT_TRUE(gate.wait_reached());

        std::atomic<bool> second_done{false};
        ChunkServer second_server(two);
        std::thread second([&] {
            EXPECT_TRUE(
                apply_release(scratch.folder(), two.manifest, false, second_server.fetch()));
            second_done = true;
        });
        // Unlocked, the second apply would now run to its end and take the first one's staging
        // folder away; locked, it waits for the first to end.
        for (int i = 0; i < 50 && !second_done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(second_server.total_calls, 0);
        gate.open();

        if (other_process) {
            int status = 0;
            ::waitpid(first_process, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            first_thread.join();
            EXPECT_TRUE(first_applied);
        }
        second.join();
        EXPECT_TRUE(holds_exactly(scratch, two));
    }
}

}  // namespace
}  // namespace vorn::update
