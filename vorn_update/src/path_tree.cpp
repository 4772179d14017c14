// A manifest's paths, sorted in tree order.
#include "path_tree.h"

#include <algorithm>
#include <numeric>

namespace vorn::update {
namespace {

// Byte order with "/" below every other byte: a path is followed at once by the paths inside
// it, before any path that merely begins with the same letters ("a", "a/b", "a!", "ab").
int tree_compare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    const auto [at, _] = std::mismatch(a.begin(), a.begin() + common, b.begin());
    if (at == a.begin() + common) return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    const auto rank = [](char c) { return c == '/' ? 0u : static_cast<unsigned char>(c) + 1u; };
    const std::size_t i = static_cast<std::size_t>(at - a.begin());
    return rank(a[i]) < rank(b[i]) ? -1 : 1;
}

bool tree_less(std::string_view a, std::string_view b) {
    return tree_compare(a, b) < 0;
}

// Whether path lies inside folder, at any depth.
bool inside(std::string_view folder, std::string_view path) {
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

}  // namespace

PathTree::PathTree(const std::vector<File>& files) {
    sorted_.reserve(files.size());
    for (const File& file : files) sorted_.push_back(file.path);
    std::sort(sorted_.begin(), sorted_.end(), tree_less);
}

PathTree::Kind PathTree::find(std::string_view path) const {
    // In tree order the first path not below this one is the path itself, else the first inside
    // it, if either is there.
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), path, tree_less);
    if (at == sorted_.end()) return Kind::None;
    if (*at == path) return Kind::File;
    return inside(path, *at) ? Kind::Folder : Kind::None;
}

std::optional<PathClash> first_path_clash(const std::vector<File>& files) {
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int compared = tree_compare(files[a].path, files[b].path);
        return compared != 0 ? compared < 0 : a < b;
    });

    // Two files clash when their paths are equal or one lies inside the other; the clash is
    // found at the later of the two in list order. Walking in tree order, the files a path lies
    // inside are exactly those still open, each with the earliest list index among it and the
    // open files it lies inside.
    struct Open {
        std::string_view path;
        std::size_t earliest;
    };
    std::vector<Open> open;
    std::optional<PathClash> first;
    const auto found = [&](std::size_t index, PathClash::Kind kind) {
        if (!first || index < first->index) first = PathClash{index, kind};
    };
    for (std::size_t at = 0; at < order.size();) {
        const std::string_view path = files[order[at]].path;
        std::size_t end = at + 1;
        while (end < order.size() && files[order[end]].path == path) ++end;
        // Equal paths are sorted by list index: the second one repeats the first.
        if (end - at > 1) found(order[at + 1], PathClash::Kind::Duplicate);

        std::size_t earliest = order[at];
        while (!open.empty() && !inside(open.back().path, path)) open.pop_back();
        if (!open.empty()) {
            found(std::max(earliest, open.back().earliest), PathClash::Kind::FileAndFolder);
            earliest = std::min(earliest, open.back().earliest);
        }
        open.push_back({path, earliest});
        at = end;
    }
    return first;
}

}  // namespace vorn::update
