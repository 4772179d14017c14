// Small releases built from literal file contents, an in-memory chunk server, and folder snapshots.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "vorn_update/apply.h"
#include "vorn_update/blake3.h"
#include "vorn_update/manifest.h"

namespace vorn::update::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> to_bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline ChunkHash hash_of(std::string_view text) {
    const auto bytes = to_bytes(text);
    return blake3(bytes);
}

// One file of a release: its chunks' bytes in order.
struct Content {
    std::string path;
    std::vector<std::string> chunks;
    bool executable = false;
};

struct Release {
    Manifest manifest;
    std::map<ChunkHash, std::string> store;
    std::map<std::string, std::string> files;  // path → whole contents
};

// The first executable file is the one to run; without one, the first file becomes executable.
inline Release make_release(std::vector<Content> contents, std::uint64_t sequence = 1) {
    Release release;
    release.manifest.product = Product::game(Edition{"main"});
    release.manifest.version = "1." + std::to_string(sequence);
    release.manifest.sequence = sequence;
    bool has_run = false;
    for (auto& content : contents) {
        if (!has_run && content.executable) has_run = true;
    }
    if (!has_run && !contents.empty()) contents.front().executable = true;
    for (const auto& content : contents) {
        File file{content.path, 0, content.executable, {}};
        std::string whole;
        for (const auto& chunk : content.chunks) {
            const ChunkHash hash = hash_of(chunk);
            file.chunks.push_back({hash, static_cast<std::uint32_t>(chunk.size())});
            file.size += chunk.size();
            release.store[hash] = chunk;
            whole += chunk;
        }
        if (content.executable && release.manifest.run.empty()) release.manifest.run = content.path;
        release.files[content.path] = whole;
        release.manifest.files.push_back(std::move(file));
    }
    return release;
}

// Serves chunks from releases and counts every call; answer() may be replaced to misbehave.
struct ChunkServer {
    std::map<ChunkHash, std::string> store;
    std::map<ChunkHash, int> calls;
    int total_calls = 0;
    std::function<Result<std::vector<std::uint8_t>, std::string>(const ChunkHash&, int call)>
        answer;

    explicit ChunkServer(const Release& release) : store(release.store) {}
    void add(const Release& release) { store.insert(release.store.begin(), release.store.end()); }

    Result<std::vector<std::uint8_t>, std::string> honest(const ChunkHash& hash) const {
        const auto found = store.find(hash);
        if (found == store.end()) return fail(std::string("no such chunk"));
        return to_bytes(found->second);
    }

    FetchChunk fetch() {
        return [this](const ChunkHash& hash,
                      std::vector<std::uint8_t>& bytes) -> Result<void, std::string> {
            const int call = ++calls[hash];
            ++total_calls;
            auto answered = answer ? answer(hash, call) : honest(hash);
            if (!answered) return fail(std::move(answered).error());
            bytes = std::move(answered).value();
            return {};
        };
    }
};

inline std::string read_all(const fs::path& path) {
    if (!fs::is_regular_file(path)) return "(not a file)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry under root, by relative path: a file's bytes, "link:" + target, or "folder".
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    if (!fs::exists(fs::symlink_status(root))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            entries[relative] = "link:" + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[relative] = "folder";
        } else {
            entries[relative] = read_all(entry.path());
        }
    }
    return entries;
}

inline unsigned mode_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

inline ino_t inode_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_ino;
}

// A fresh folder that holds the data folder's "game" folder; removed afterwards.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "vorn-update-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& root() const { return root_; }
    fs::path folder() const { return root_ / "game" / "main"; }
    fs::path state() const { return root_ / "game" / "main.json"; }
    fs::path staging() const { return root_ / "game" / "main.next"; }
    fs::path next_state() const { return root_ / "game" / "main.json.next"; }

private:
    fs::path root_;
};

// The folder holds the release's files, byte for byte, and the state names it. Strays are other
// files, which an apply cannot know of once the installed state is lost.
enum class Strays { refused, allowed };

inline ::testing::AssertionResult holds_exactly(const Scratch& scratch, const Release& release,
                                                Strays strays = Strays::refused) {
    std::map<std::string, std::string> expected;
    for (const auto& [path, bytes] : release.files) {
        expected[path] = bytes;
        for (fs::path parent = fs::path(path).parent_path(); !parent.empty();
             parent = parent.parent_path()) {
            expected[parent.string()] = "folder";
        }
    }
    auto found = snapshot(scratch.folder());
    if (strays == Strays::allowed) {
        std::erase_if(found, [&](const auto& entry) {
            return !release.files.contains(entry.first) && !expected.contains(entry.first);
        });
    }
    if (found != expected) {
        std::string listing;
        for (const auto& [path, bytes] : found)
            listing += " " + path + "(" + std::to_string(bytes.size()) + ")";
        return ::testing::AssertionFailure()
               << "folder differs from the release; it holds" << listing;
    }
    if (read_all(scratch.state()) != write_manifest_json(release.manifest)) {
        return ::testing::AssertionFailure() << "the installed state is not the release's manifest";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vorn::update::testing
