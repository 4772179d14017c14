// The heap that checking and reading back a manifest holds, against the size of its text: an
// installed-state file is outside data, read up to 32 MiB, so the cost of its shape must stay a
// small multiple of its length however the paths are nested.
#include <gtest/gtest.h>

#include <fstream>

#include "heap_count.h"
#include "release_fixture.h"
#include "vorn_update/plan.h"
#include "vorn_update/signed.h"

namespace vorn::update {
namespace {

using namespace testing;
using test_support::peak_heap_of;

File empty_file(std::string path) {
    return File{std::move(path), 0, false, {}};
}

// A letter for each of the first values, so that every file's chain of folders is its own.
std::string two_letters(std::size_t value) {
    return {static_cast<char>('a' + value / 26 % 26), '/', static_cast<char>('a' + value % 26)};
}

Manifest shaped(std::size_t files, std::size_t depth, bool own_chain) {
    Manifest manifest{Product::game(Edition{"main"}), Platform::LinuxX86_64, "1", 1, "run", {}};
    std::string shared_chain;
    for (std::size_t level = 0; level < depth; ++level) shared_chain += "d/";
    for (std::size_t i = 0; i < files; ++i) {
        std::string path = own_chain ? two_letters(i) + "/" + shared_chain : shared_chain;
        manifest.files.push_back(empty_file(path + "f" + std::to_string(i)));
    }
    manifest.files.push_back(File{"run", 1, true, {Chunk{ChunkHash{}, 1}}});
    return manifest;
}

TEST(ManifestHeap, StaysASmallMultipleOfTheText) {
    const struct {
        const char* name;
        Manifest manifest;
    } shapes[] = {
        // About 1 MB: 400 files, each under a chain of 1,300 one-letter folders of its own.
        {"deep chains of their own", shaped(400, 1'298, true)},
        {"one deep chain shared", shaped(400, 1'298, false)},
        {"many files side by side", shaped(60'000, 1, true)},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Scratch scratch;
        fs::create_directories(scratch.state().parent_path());
        const std::string text = write_manifest_json(shape.manifest);
        std::ofstream(scratch.state(), std::ios::binary) << text;
        const double size = static_cast<double>(text.size());

        const double check = static_cast<double>(
            peak_heap_of([&] { ASSERT_TRUE(validate_manifest(shape.manifest)); }));
        std::optional<Manifest> read;
        const double whole = static_cast<double>(
            peak_heap_of([&] { read = read_installed_manifest(scratch.folder()); }));
        ASSERT_TRUE(read);

        EXPECT_LE(check / size, 4.0) << check << " bytes of heap for " << size << " bytes of text";
        EXPECT_LE(whole / size, 8.0) << whole << " bytes of heap for " << size << " bytes of text";
        RecordProperty(std::string(shape.name) + " check per byte", std::to_string(check / size));
        RecordProperty(std::string(shape.name) + " read per byte", std::to_string(whole / size));
    }
}

}  // namespace
}  // namespace vorn::update
