// A manifest's paths, sorted so that the paths inside a folder follow it: which paths are files
// and which are folders, and which path first clashes with an earlier one. It keeps one view per
// path and no node per folder, so its memory grows with the number of files, not their depth.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn_update/manifest.h"

namespace vorn::update {

class PathTree {
public:
    enum class Kind { None, File, Folder };

    // Views of the files' paths: the files must outlive the tree and keep their paths.
    explicit PathTree(const std::vector<File>& files);

    // What path is: a file's path, a folder of one, or neither.
    Kind find(std::string_view path) const;

private:
    std::vector<std::string_view> sorted_;
};

// The first file, in list order, whose path repeats an earlier file's, or is a file where an
// earlier file has a folder, or a folder where an earlier file is.
struct PathClash {
    enum class Kind { Duplicate, FileAndFolder };
    std::size_t index;
    Kind kind;
};
std::optional<PathClash> first_path_clash(const std::vector<File>& files);

}  // namespace vorn::update
