// The content rules of a manifest.
#include <gtest/gtest.h>

#include <random>

#include "vorn_update/signed.h"

namespace vorn::update {
namespace {

using namespace manifest_error;

File file(std::string path, std::uint64_t size, std::vector<std::uint32_t> chunk_sizes,
          bool executable = false) {
    File f{std::move(path), size, executable, {}};
    for (std::uint32_t s : chunk_sizes) f.chunks.push_back(Chunk{ChunkHash{}, s});
    return f;
}

Manifest with(std::vector<File> files, std::string run = "run") {
    files.push_back(file("run", 1, {1}, true));
    return Manifest{Product::launcher(), Platform::LinuxX86_64, "1", 1,
                    std::move(run),      std::move(files)};
}

TEST(Validate, Paths) {
    const std::vector<std::string> unsafe = {"",
                                             "/",
                                             "/abs",
                                             "dir/",
                                             "a//b",
                                             ".",
                                             "..",
                                             "./a",
                                             "a/.",
                                             "a/./b",
                                             "../a",
                                             "a/..",
                                             "a/../b",
                                             "a:b",
                                             "c:",
                                             "a\\b",
                                             "\\",
                                             std::string("a\0b", 3),
                                             std::string(1, '\0')};
    for (const auto& path : unsafe) {
        const auto result = validate_manifest(with({file(path, 0, {})}));
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error(), ManifestError{UnsafePath{path}}) << path;
    }
    for (const std::string path : {".hidden", "a/.b", "...", "a/..../b", "a b/c d", "caf\xC3\xA9",
                                   "a-b_c.d", " ", "a/b/c/d/e", "~", "$HOME", "*"}) {
        EXPECT_TRUE(validate_manifest(with({file(path, 0, {})}))) << path;
    }
}

TEST(Validate, RulesAndTheirOrder) {
    // 100,000 folders deep: placing each of its prefixes apart would take 10^10 steps.
    std::string deep_path = "d";
    for (int i = 0; i < 100'000; ++i) deep_path += "/d";
    const struct {
        const char* name;
        Manifest manifest;
        std::optional<ManifestError> error;
    } cases[] = {
        {"chunks add up", with({file("a", 10, {4, 6})}), std::nullopt},
        {"empty file without chunks", with({file("a", 0, {})}), std::nullopt},
        {"paths differing in case", with({file("a", 0, {}), file("A", 0, {})}), std::nullopt},
        {"chunks short of the size", with({file("a", 10, {4, 5})}), SizeMismatch{"a"}},
        {"chunks beyond the size", with({file("a", 10, {4, 7})}), SizeMismatch{"a"}},
        {"empty chunk in an empty file", with({file("a", 0, {0})}), SizeMismatch{"a"}},
        {"empty chunk among others", with({file("a", 4, {4, 0})}), SizeMismatch{"a"}},
        {"sum beyond 32 bits", with({file("a", 8589934590u, {4294967295u, 4294967295u})}),
         std::nullopt},
        {"duplicate path", with({file("a/b", 0, {}), file("c", 0, {}), file("a/b", 1, {1})}),
         DuplicatePath{"a/b"}},
        {"duplicate of the run file", with({file("run", 0, {})}), DuplicatePath{"run"}},
        {"path before size", with({file("/a", 1, {})}), UnsafePath{"/a"}},
        {"duplicate before size", with({file("a", 0, {}), file("a", 1, {})}), DuplicatePath{"a"}},
        {"files in list order", with({file("a", 1, {}), file("/b", 0, {})}), SizeMismatch{"a"}},
        {"run not executable", with({file("tool", 0, {})}, "tool"), RunMissing{"tool"}},
        {"run missing", with({}, "nothing"), RunMissing{"nothing"}},
        {"run is a folder of a file", with({file("bin/tool", 0, {}, true)}, "bin"),
         RunMissing{"bin"}},
        {"run executable elsewhere", with({file("tool", 0, {}, true)}, "tool"), std::nullopt},
        {"no files", Manifest{Product::launcher(), Platform::LinuxX86_64, "1", 1, "run", {}},
         RunMissing{"run"}},
        {"size error before run", with({file("a", 1, {})}, "nothing"), SizeMismatch{"a"}},
        // A path that is both a file and another file's folder could never be installed.
        {"file then a file inside it", with({file("a", 0, {}), file("a/b", 0, {})}),
         UnsafePath{"a/b"}},
        {"file inside then its folder", with({file("a/b/c", 0, {}), file("a/b", 0, {})}),
         UnsafePath{"a/b"}},
        {"the run file as a folder", with({file("run/x", 0, {})}), UnsafePath{"run"}},
        {"the first of them in list order",
         with({file("a/b", 0, {}), file("a", 0, {}), file("a", 0, {})}), UnsafePath{"a"}},
        {"file and folder before size", with({file("a", 0, {}), file("a/b", 1, {})}),
         UnsafePath{"a/b"}},
        {"names that only begin alike",
         with({file("a", 0, {}), file("ab/c", 0, {}), file("a.b", 0, {}), file("b/a", 0, {}),
               file("c/a/b", 0, {})}),
         std::nullopt},
        {"names sorting between a file and its folder's contents",
         with({file("a/b", 0, {}), file("a!", 0, {}), file("a.b", 0, {}), file("a", 0, {})}),
         UnsafePath{"a"}},
        {"a clash found at the later file of the two",
         with({file("x/y/z", 0, {}), file("q", 0, {}), file("x", 0, {})}), UnsafePath{"x"}},
        {"a repeat before a file and folder",
         with({file("a/b", 0, {}), file("a/b", 0, {}), file("a", 0, {})}), DuplicatePath{"a/b"}},
        {"a file and folder before a repeat",
         with({file("a", 0, {}), file("b", 0, {}), file("a/c", 0, {}), file("b", 0, {})}),
         UnsafePath{"a/c"}},
        {"deep paths placed in linear time",
         with({file(deep_path, 0, {}), file(deep_path + "/x", 0, {})}),
         UnsafePath{deep_path + "/x"}},
    };
    for (const auto& c : cases) {
        const auto result = validate_manifest(c.manifest);
        if (!c.error) {
            EXPECT_TRUE(result) << c.name << ": variant " << result.error().index();
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), *c.error) << c.name;
        }
    }
}

// Every small set of paths over a few look-alike names gets the verdict of comparing each path
// with every earlier one.
TEST(Validate, PathClashesAgreeWithPairwiseComparison) {
    const std::vector<std::string> names = {"a", "b", "a!", "a.b"};
    std::mt19937 random(29);
    const auto random_path = [&] {
        std::string path = names[random() % names.size()];
        for (auto depth = random() % 3; depth > 0; --depth) path += "/" + names[random() % names.size()];
        return path;
    };
    const auto lies_inside = [](const std::string& folder, const std::string& path) {
        return path.size() > folder.size() && path.starts_with(folder + "/");
    };
    for (int round = 0; round < 20'000; ++round) {
        std::vector<File> files;
        for (auto count = 1 + random() % 7; count > 0; --count) files.push_back(file(random_path(), 0, {}));
        std::optional<ManifestError> expected;
        for (std::size_t i = 0; i < files.size() && !expected; ++i) {
            for (std::size_t j = 0; j < i && !expected; ++j) {
                const std::string& path = files[i].path;
                const std::string& earlier = files[j].path;
                if (path == earlier) expected = DuplicatePath{path};
                else if (lies_inside(path, earlier) || lies_inside(earlier, path))
                    expected = UnsafePath{path};
            }
        }
        const auto result = validate_manifest(with(files, "z"));
        ASSERT_FALSE(result);
        std::string listing;
        for (const File& f : files) listing += " " + f.path;
        EXPECT_EQ(result.error(), expected.value_or(RunMissing{"z"})) << listing;
    }
}

}  // namespace
}  // namespace vorn::update
