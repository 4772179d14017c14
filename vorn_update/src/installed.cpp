// The names kept beside an install folder, and reading back what is installed there.
#include <sys/stat.h>

#include <string>

#include "file_ops.h"
#include "stop.h"
#include "vorn_update/plan.h"
#include "vorn_update/signed.h"

namespace vorn::update {

std::filesystem::path sibling_path(const std::filesystem::path& folder,
                                   std::string_view extension) {
    std::string_view text = folder.native();
    // Trailing "/" and "/." name the same folder.
    for (;;) {
        if (text.ends_with('/')) {
            text.remove_suffix(1);
        } else if (text == "." || text.ends_with("/.")) {
            text.remove_suffix(1);
        } else {
            break;
        }
    }
    const auto slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "..") stop("the install folder has a name");

    std::string sibling(text);
    sibling.append(".").append(extension);
    return sibling;
}

std::optional<Manifest> read_installed_manifest(const std::filesystem::path& folder) {
    const auto text = files::read_whole(sibling_path(folder, "json"));
    if (!text) return std::nullopt;
    return read_installed_text(*text);
}

std::optional<Manifest> read_installed_text(std::string_view text) {
    auto manifest = parse_manifest(text);
    if (!manifest || !validate_manifest(*manifest)) return std::nullopt;
    return std::move(manifest).value();
}

Manifest keep_present_files(const std::filesystem::path& folder, Manifest manifest) {
    std::erase_if(manifest.files, [&](const File& file) {
        struct stat status {};
        return ::stat((folder / file.path).c_str(), &status) != 0 ||
               static_cast<std::uint64_t>(status.st_size) != file.size;
    });
    return manifest;
}

}  // namespace vorn::update
