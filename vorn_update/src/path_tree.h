// A manifest's paths as a tree of components: which paths are files and which are folders,
// placed and looked up in time linear in each path's length however deep it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::update {

class PathTree {
public:
    enum class Added { New, Duplicate, FileAndFolder };
    enum class Kind { None, File, Folder };

    // Adds a file's path (components separated by "/", none empty). FileAndFolder when it is
    // the folder of a file added before, or a file added before is one of its folders.
    Added add(std::string_view path);

    // What path is: a file added, a folder of one, or neither.
    Kind find(std::string_view path) const;

private:
    struct Node {
        bool file = false;
        bool folder = false;
    };
    struct Key {
        std::size_t parent;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, std::size_t, KeyHash> children_;
    std::vector<Node> nodes_{Node{}};  // the first is the install folder
};

}  // namespace vorn::update
