// The content rules that make a manifest safe to install: paths, uniqueness, sizes, the run file.
#include <algorithm>

#include "path_tree.h"
#include "vorn_update/signed.h"

namespace vorn::update {
namespace {

bool safe_component(std::string_view part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string_view("\0:\\", 3)) == std::string_view::npos;
}

bool safe_path(std::string_view path) {
    if (path.empty()) return false;
    for (;;) {
        const auto slash = path.find('/');
        if (!safe_component(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

bool sizes_add_up(const File& file) {
    // Sums of 32-bit sizes cannot wrap 64 bits for any list that fits in memory.
    std::uint64_t total = 0;
    for (const Chunk& chunk : file.chunks) total += chunk.size;
    return total == file.size && std::none_of(file.chunks.begin(), file.chunks.end(),
                                              [](const Chunk& c) { return c.size == 0; });
}

}  // namespace

Result<void, ManifestError> validate_manifest(const Manifest& manifest) {
    const std::optional<PathClash> clash = first_path_clash(manifest.files);
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const File& file = manifest.files[i];
        if (!safe_path(file.path)) return fail(manifest_error::UnsafePath{file.path});
        if (clash && clash->index == i) {
            if (clash->kind == PathClash::Kind::Duplicate)
                return fail(manifest_error::DuplicatePath{file.path});
            // A path that is both a file and another file's folder could never be installed.
            return fail(manifest_error::UnsafePath{file.path});
        }
        if (!sizes_add_up(file)) return fail(manifest_error::SizeMismatch{file.path});
    }
    const bool runnable =
        std::any_of(manifest.files.begin(), manifest.files.end(),
                    [&](const File& f) { return f.executable && f.path == manifest.run; });
    if (!runnable) return fail(manifest_error::RunMissing{manifest.run});
    return {};
}

}  // namespace vorn::update
