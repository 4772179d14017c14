// Applying releases to a folder: chunk sources, fetch attempts, permissions and hostile leftovers.
#include "vorn_update/apply.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "bounded_run.h"
#include "release_fixture.h"
#include "vorn_update/plan.h"

namespace vorn::update {
namespace {

using namespace testing;

// The bits a test's files get must not depend on the umask it runs under.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

const Release first = make_release({
    {"vorn", {"engine-1", "engine-2"}, true},
    {"data/a.pak", {"alpha", "shared", "alpha"}},
    {"data/deep/b.pak", {"beta", "shared"}},
    {"old.txt", {"old"}},
});

const Release second = make_release(
    {
        {"vorn", {"engine-1", "engine-3"}, true},
        {"data/a.pak", {"alpha", "shared", "alpha"}},
        {"data/deep/b.pak", {"beta!", "shared"}},
        {"tools/helper", {"helper"}, true},
        {"empty", {}},
    },
    2);

class Apply : public ::testing::Test {
protected:
    Scratch scratch;
    ChunkServer server{first};

    Apply() { server.add(second); }

    Result<void, ApplyError> apply(const Release& release, bool repair = false) {
        return apply_release(scratch.folder(), release.manifest, repair, server.fetch());
    }

    void install(const Release& release) {
        ASSERT_TRUE(apply(release));
        ASSERT_TRUE(holds_exactly(scratch, release));
        server.calls.clear();
        server.total_calls = 0;
    }

    std::map<std::string, std::string> everything() const { return snapshot(scratch.root()); }
};

TEST_F(Apply, FreshInstallFetchesEveryUseAndSetsExactBits) {
    const Umask umask(0077);
    ASSERT_TRUE(apply(second));
    EXPECT_TRUE(holds_exactly(scratch, second));
    EXPECT_EQ(read_all(scratch.state()), write_manifest_json(second.manifest));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.staging())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.next_state())));

    EXPECT_EQ(mode_of(scratch.folder() / "vorn"), 0755u);
    EXPECT_EQ(mode_of(scratch.folder() / "tools/helper"), 0755u);
    EXPECT_EQ(mode_of(scratch.folder() / "data/a.pak"), 0644u);
    EXPECT_EQ(mode_of(scratch.folder() / "empty"), 0644u);
    EXPECT_EQ(read_all(scratch.folder() / "empty"), "");

    // No cache: "alpha" twice in one file and "shared" in two files are fetched per use.
    EXPECT_EQ(server.calls[hash_of("alpha")], 2);
    EXPECT_EQ(server.calls[hash_of("shared")], 2);
    EXPECT_EQ(server.calls[hash_of("helper")], 1);
}

// Under a umask that takes no bits off, another user could otherwise replace what is installed
// and then run: at no moment is anything the apply makes writable by others, and at the end every
// folder it made and every file beside the install folder has fixed bits.
TEST(ApplyBits, NothingIsLeftWritableByOthersWhateverTheUmask) {
    for (const mode_t mask : {0000, 0077}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        const Umask umask(mask);
        Scratch scratch;
        ChunkServer server{second};
        std::set<std::string> writable_by_others;
        server.answer = [&](const ChunkHash& hash, int) {
            for (const auto& entry : fs::recursive_directory_iterator(scratch.root())) {
                if (mode_of(entry.path()) & 022) writable_by_others.insert(entry.path().string());
            }
            return server.honest(hash);
        };
        ASSERT_TRUE(apply_release(scratch.folder(), second.manifest, false, server.fetch()));
        EXPECT_EQ(writable_by_others, std::set<std::string>{}) << "while staging";

        for (const char* folder :
             {"game", "game/main", "game/main/data", "game/main/data/deep", "game/main/tools"}) {
            EXPECT_EQ(mode_of(scratch.root() / folder), 0755u) << folder;
        }
        EXPECT_EQ(mode_of(scratch.state()), 0644u);
        EXPECT_EQ(mode_of(scratch.root() / "game" / "main.lock"), 0644u);
    }
}

TEST_F(Apply, SameReleaseWritesNothingButTheState) {
    install(first);
    std::map<std::string, ino_t> inodes;
    for (const auto& [path, bytes] : first.files) inodes[path] = inode_of(scratch.folder() / path);
    write_text(scratch.state(), " " + write_manifest_json(first.manifest) + "\n");

    ASSERT_TRUE(apply(first));
    EXPECT_EQ(server.total_calls, 0);
    EXPECT_TRUE(holds_exactly(scratch, first));  // the state is compact again
    for (const auto& [path, inode] : inodes)
        EXPECT_EQ(inode_of(scratch.folder() / path), inode) << path;
}

TEST_F(Apply, RepairKeepsFilesThatVerifyInPlaceAndRewritesTheRest) {
    install(first);
    const fs::path outside = scratch.root() / "outside";
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::set<std::string> rewritten;
        int fetches;
    };
    const Case cases[] = {
        {"intact", [] {}, {}, 0},
        // One byte changed, same length: found by its hash and downloaded once.
        {"changed byte",
         [&] { write_text(scratch.folder() / "data/deep/b.pak", "bEta" + std::string("shared")); },
         {"data/deep/b.pak"},
         1},
        {"wrong bits",
         [&] { fs::permissions(scratch.folder() / "data/a.pak", fs::perms(0600)); },
         {"data/a.pak"},
         0},
        // Another name for the same file outside the folder must not keep sharing its bytes.
        {"second link",
         [&] { fs::create_hard_link(scratch.folder() / "vorn", outside); },
         {"vorn"},
         0},
        // Every chunk still hashes right at its offset; only the length tells.
        {"junk after the content",
         [&] {
             std::ofstream(scratch.folder() / "data/a.pak", std::ios::binary | std::ios::app)
                 << "junk";
         },
         {"data/a.pak"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, ino_t> inodes;
        for (const auto& [path, bytes] : first.files)
            inodes[path] = inode_of(scratch.folder() / path);
        c.damage();
        server.total_calls = 0;

        ASSERT_TRUE(apply(first, true));
        EXPECT_EQ(server.total_calls, c.fetches);
        EXPECT_TRUE(holds_exactly(scratch, first));
        EXPECT_EQ(mode_of(scratch.folder() / "data/a.pak"), 0644u);
        for (const auto& [path, inode] : inodes)
            EXPECT_EQ(inode_of(scratch.folder() / path) != inode, c.rewritten.contains(path))
                << path;
    }
    EXPECT_EQ(read_all(outside), first.files.at("vorn"));
}

TEST_F(Apply, RepairReplacesALinkToAnIdenticalInstalledFileByTheFile) {
    // Two files of one content: a link from one to the other reads as right in every byte.
    const Release twins = make_release({
        {"vorn", {"engine-1"}, true},
        {"data/a.pak", {"alpha", "shared"}},
        {"data/b.pak", {"alpha", "shared"}},
    });
    server.add(twins);
    install(twins);
    fs::remove(scratch.folder() / "data/b.pak");
    fs::create_symlink("a.pak", scratch.folder() / "data/b.pak");
    const ino_t kept = inode_of(scratch.folder() / "data/a.pak");

    ASSERT_TRUE(apply(twins, true));
    EXPECT_TRUE(holds_exactly(scratch, twins));  // a link would show as "link:a.pak"
    EXPECT_EQ(mode_of(scratch.folder() / "data/b.pak"), 0644u);
    EXPECT_EQ(inode_of(scratch.folder() / "data/a.pak"), kept);
}

TEST_F(Apply, RepairRewritesAFileOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    install(first);
    const fs::path file = scratch.folder() / "data/a.pak";
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    const ino_t before = inode_of(file);

    ASSERT_TRUE(apply(first, true));
    EXPECT_TRUE(holds_exactly(scratch, first));
    struct stat status {};
    ASSERT_EQ(::lstat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_NE(status.st_ino, before);
}

TEST_F(Apply, UpdateTakesMovedChunksFromDiskAndToleratesMissingRemovals) {
    install(first);
    fs::remove(scratch.folder() / "old.txt");
    ASSERT_TRUE(apply(second));
    EXPECT_TRUE(holds_exactly(scratch, second));
    // Only chunks that no installed file holds are downloaded.
    EXPECT_EQ(server.total_calls, 3);
    EXPECT_EQ(server.calls[hash_of("engine-3")], 1);
    EXPECT_EQ(server.calls[hash_of("beta!")], 1);
    EXPECT_EQ(server.calls[hash_of("helper")], 1);
}

TEST_F(Apply, FetchAnswersDecideBetweenRetryDamageAndFailure) {
    const ChunkHash target = hash_of("engine-3");
    const auto flip = [](std::vector<std::uint8_t> bytes) {
        bytes[0] ^= 1;
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<Result<std::vector<std::uint8_t>, std::string>(ChunkServer&, int call)>
            answer;
        int calls;
        std::optional<std::size_t> error;  // variant index of ApplyError
    };
    const Case cases[] = {
        {"flipped once",
         [&](ChunkServer& s, int call) -> Result<std::vector<std::uint8_t>, std::string> {
             auto bytes = *s.honest(target);
             return call == 1 ? flip(bytes) : bytes;
         },
         2, std::nullopt},
        {"flipped twice",
         [&](ChunkServer& s, int) -> Result<std::vector<std::uint8_t>, std::string> {
             return flip(*s.honest(target));
         },
         2, 1},
        {"one byte too many twice",
         [&](ChunkServer& s, int) -> Result<std::vector<std::uint8_t>, std::string> {
             auto bytes = *s.honest(target);
             bytes.push_back(0);
             return bytes;
         },
         2, 1},
        {"unreachable",
         [](ChunkServer&, int) -> Result<std::vector<std::uint8_t>, std::string> {
             return fail(std::string("Can't reach the Vorn server."));
         },
         1, 0},
        {"flipped, then unreachable",
         [&](ChunkServer& s, int call) -> Result<std::vector<std::uint8_t>, std::string> {
             if (call == 1) return flip(*s.honest(target));
             return fail(std::string("Can't reach the Vorn server."));
         },
         2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch local;
        ChunkServer lying(first);
        lying.add(second);
        ASSERT_TRUE(apply_release(local.folder(), first.manifest, false, lying.fetch()));
        const auto before = snapshot(local.folder());
        const auto state_before = read_all(local.state());

        lying.calls.clear();
        lying.answer = [&](const ChunkHash& hash, int call) {
            return hash == target ? c.answer(lying, call) : lying.honest(hash);
        };
        const auto result = apply_release(local.folder(), second.manifest, false, lying.fetch());
        EXPECT_EQ(lying.calls[target], c.calls);
        if (!c.error) {
            EXPECT_TRUE(result);
            EXPECT_TRUE(holds_exactly(local, second));
            continue;
        }
        ASSERT_FALSE(result);
        ASSERT_EQ(result.error().index(), *c.error);
        if (const auto* damaged = std::get_if<apply_error::Damaged>(&result.error())) {
            EXPECT_EQ(damaged->hash, target);
        }
        if (const auto* fetch = std::get_if<apply_error::Fetch>(&result.error())) {
            EXPECT_EQ(fetch->message, "Can't reach the Vorn server.");
        }
        EXPECT_EQ(snapshot(local.folder()), before);
        EXPECT_EQ(read_all(local.state()), state_before);
    }
}

TEST_F(Apply, AFailedMoveComesBeforeAnyRemoval) {
    install(first);
    // The user put a folder where the new release moves a file: the move fails once all is
    // staged, and the file the new release drops is still there.
    fs::remove(scratch.folder() / "vorn");
    write_text(scratch.folder() / "vorn/user-file", "mine");

    const auto result = apply(second);
    ASSERT_FALSE(result);
    const auto* io = std::get_if<apply_error::Io>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->code.value(), EISDIR);
    EXPECT_EQ(read_all(scratch.folder() / "old.txt"), "old");
    EXPECT_EQ(read_all(scratch.state()), write_manifest_json(first.manifest));
}

TEST_F(Apply, AnUnreadableStateMakesTheNextApplyWriteEveryFile) {
    install(first);
    std::map<std::string, ino_t> inodes;
    for (const auto& [path, bytes] : first.files) inodes[path] = inode_of(scratch.folder() / path);
    // Same length, one byte changed: only a rewrite mends it.
    write_text(scratch.folder() / "data/a.pak", "Alpha" + std::string("shared") + "alpha");
    write_text(scratch.state(), "{\"product\": ");

    ASSERT_TRUE(apply(first));
    EXPECT_TRUE(holds_exactly(scratch, first));
    for (const auto& [path, inode] : inodes)
        EXPECT_NE(inode_of(scratch.folder() / path), inode) << path;
}

TEST_F(Apply, LeftoverStagingIsRemovedWithoutFollowingLinks) {
    install(first);
    const fs::path outside = scratch.root() / "outside";
    write_text(outside / "precious.txt", "keep me");
    write_text(scratch.staging() / "vorn", "half-written");
    write_text(scratch.staging() / "data/deep/junk", "junk");
    fs::create_directory_symlink(outside, scratch.staging() / "data/linked-folder");
    fs::create_symlink(outside / "precious.txt", scratch.staging() / "linked-file");
    fs::create_directory_symlink(outside, scratch.staging() / "tools");  // where a file will go
    write_text(scratch.next_state(), "stale");

    ASSERT_TRUE(apply(second));
    EXPECT_TRUE(holds_exactly(scratch, second));
    EXPECT_EQ(snapshot(outside), (std::map<std::string, std::string>{{"precious.txt", "keep me"}}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.staging())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.next_state())));

    // A link in place of the staging folder is removed itself.
    fs::create_directory_symlink(outside, scratch.staging());
    ASSERT_TRUE(apply(second, true));
    EXPECT_TRUE(holds_exactly(scratch, second));
    EXPECT_EQ(snapshot(outside), (std::map<std::string, std::string>{{"precious.txt", "keep me"}}));
}

TEST_F(Apply, PlainFileAtTheStagingNameFailsBeforeStaging) {
    install(first);
    write_text(scratch.staging(), "not a folder");
    const auto before = everything();

    const auto result = apply(second);
    ASSERT_FALSE(result);
    const auto* io = std::get_if<apply_error::Io>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->code.value(), ENOTDIR);
    EXPECT_EQ(server.total_calls, 0);
    EXPECT_EQ(everything(), before);
}

TEST_F(Apply, InstalledFileReplacedByALinkIsReplacedNotWrittenThrough) {
    install(first);
    const fs::path outside = scratch.root() / "outside.pak";
    write_text(outside, std::string(first.files.at("data/a.pak").size(), 'x'));  // same length
    fs::remove(scratch.folder() / "data/a.pak");
    fs::create_symlink(outside, scratch.folder() / "data/a.pak");

    ASSERT_TRUE(apply(first, true));
    EXPECT_TRUE(holds_exactly(scratch, first));
    EXPECT_EQ(read_all(outside), std::string(16, 'x'));
    // Its chunks failed the check on the linked copy and came from the server.
    EXPECT_EQ(server.calls[hash_of("alpha")], 2);
}

TEST_F(Apply, InstalledFileReplacedByAFolderFailsUntilItIsGone) {
    install(first);
    fs::remove(scratch.folder() / "data/a.pak");
    write_text(scratch.folder() / "data/a.pak/user-file", "mine");

    const auto result = apply(first, true);
    ASSERT_FALSE(result);
    const auto* io = std::get_if<apply_error::Io>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->code.value(), EISDIR);
    EXPECT_EQ(read_all(scratch.folder() / "data/a.pak/user-file"), "mine");

    fs::remove_all(scratch.folder() / "data/a.pak");
    ASSERT_TRUE(apply(first));
    EXPECT_TRUE(holds_exactly(scratch, first));
}

TEST(ApplyErrorText, NamesTheOsErrorOrItsOwnFailure) {
    EXPECT_EQ(apply_error::Io::from_errno(ENOENT).text(), "No such file or directory (os error 2)");
    EXPECT_EQ(apply_error::Io::from_errno(ENOSPC).text(), "No space left on device (os error 28)");
    const apply_error::Io short_write{{}, "failed to write whole buffer"};
    EXPECT_FALSE(short_write.is_os_error());
    EXPECT_EQ(short_write.text(), "failed to write whole buffer");
}

TEST(RemoveAllIfPresent, RemovesFoldersAndLinksButNotPlainFiles) {
    Scratch scratch;
    const fs::path root = scratch.root();
    EXPECT_TRUE(remove_all_if_present(root / "absent"));

    write_text(root / "tree/a/b/c.txt", "c");
    write_text(root / "tree/d.txt", "d");
    fs::create_directory(root / "tree/empty");
    write_text(root / "target/kept.txt", "kept");
    fs::create_directory_symlink(root / "target", root / "tree/a/link");
    EXPECT_TRUE(remove_all_if_present(root / "tree"));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_EQ(read_all(root / "target/kept.txt"), "kept");

    fs::create_directory_symlink(root / "target", root / "link");
    EXPECT_TRUE(remove_all_if_present(root / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
    EXPECT_EQ(read_all(root / "target/kept.txt"), "kept");

    const auto file = remove_all_if_present(root / "target/kept.txt");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().code.value(), ENOTDIR);
    EXPECT_TRUE(fs::exists(root / "target/kept.txt"));
}

TEST(ReadFileRange, GivesExactlyTheRangeOrNothing) {
    Scratch scratch;
    const fs::path file = scratch.root() / "file";
    write_text(file, "0123456789");
    const struct {
        std::uint64_t offset, length;
        std::optional<std::string> expected;
    } cases[] = {
        {0, 10, "0123456789"},    {3, 4, "3456"},        {10, 0, ""},
        {9, 2, std::nullopt},     {11, 0, std::nullopt}, {~0ull, 1, std::nullopt},
        {0, ~0ull, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto bytes = read_file_range(file, c.offset, c.length);
        ASSERT_EQ(bytes.has_value(), c.expected.has_value()) << c.offset << "+" << c.length;
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.expected);
        }
    }
    EXPECT_FALSE(read_file_range(scratch.root() / "missing", 0, 1));
    EXPECT_FALSE(read_file_range(scratch.root(), 0, 1));
}

TEST(ReadFileRange, ARangePastTheEndIsRefusedBeforeAnythingIsAllocatedForIt) {
    Scratch scratch;
    const fs::path file = scratch.root() / "file";
    write_text(file, "0123456789");
    // The largest chunk a manifest can name, said to lie in a small file: with far less memory
    // to spare than its length, the read must fail on the file's size, not on the allocation.
    const std::uint64_t largest_chunk = 0xFFFF'FFFF;
    EXPECT_TRUE(test_support::bounded_run([&] {
        for (const std::uint64_t offset : {0ull, 10ull, 1ull << 40}) {
            if (read_file_range(file, offset, largest_chunk)) return false;
        }
        return true;
    }));
}

}  // namespace
}  // namespace vorn::update
