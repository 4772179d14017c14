// A manifest's paths as a tree of components.
#include "path_tree.h"

#include <functional>

namespace vorn::update {

std::size_t PathTree::KeyHash::operator()(const Key& key) const {
    const std::size_t name = std::hash<std::string_view>{}(key.name);
    return name ^ (key.parent + 0x9E3779B97F4A7C15u + (name << 6) + (name >> 2));
}

PathTree::Added PathTree::add(std::string_view path) {
    std::size_t node = 0;
    for (;;) {
        const auto slash = path.find('/');
        const auto [child, fresh] =
            children_.try_emplace(Key{node, std::string(path.substr(0, slash))}, nodes_.size());
        if (fresh) nodes_.emplace_back();
        node = child->second;
        Node& entry = nodes_[node];
        if (slash == std::string_view::npos) {
            if (entry.file) return Added::Duplicate;
            if (entry.folder) return Added::FileAndFolder;
            entry.file = true;
            return Added::New;
        }
        if (entry.file) return Added::FileAndFolder;
        entry.folder = true;
        path.remove_prefix(slash + 1);
    }
}

PathTree::Kind PathTree::find(std::string_view path) const {
    std::size_t node = 0;
    for (;;) {
        const auto slash = path.find('/');
        const auto child = children_.find(Key{node, std::string(path.substr(0, slash))});
        if (child == children_.end()) return Kind::None;
        node = child->second;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (nodes_[node].file) return Kind::File;
    return nodes_[node].folder ? Kind::Folder : Kind::None;
}

}  // namespace vorn::update
