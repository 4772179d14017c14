// The names kept beside an install folder, and reading back what is installed there.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "file_ops.h"
#include "state_file.h"
#include "stop.h"
#include "vorn_update/plan.h"
#include "vorn_update/signed.h"
#include "vorn_update/small_files.h"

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

// Far above any installed state: one is written from a manifest that came in an 8 MiB envelope,
// and the object form it is written in is at most about 3.2 times the shortest array form.
constexpr std::size_t installed_state_limit = 32 * 1024 * 1024;

std::optional<Manifest> read_state_file(const std::filesystem::path& path) {
    const auto text = read_small_file(path, installed_state_limit);
    if (!text) return std::nullopt;
    return read_installed_text(*text);
}

std::optional<Manifest> read_installed_text(std::string_view text) {
    auto manifest = parse_manifest(text);
    if (!manifest || !validate_manifest(*manifest)) return std::nullopt;
    return std::move(manifest).value();
}

std::optional<Manifest> read_installed_manifest(const std::filesystem::path& folder) {
    return read_state_file(sibling_path(folder, "json"));
}

Manifest keep_present_files(const std::filesystem::path& folder, Manifest manifest) {
    // A file reached through a link in place of one of its folders lies outside the install
    // folder: it is not there as recorded. A link at the file itself is followed. Anything but a
    // regular file (a FIFO, a socket, a device, a folder) is not the file, whatever its length.
    files::InstallFolder install(folder);
    std::erase_if(manifest.files, [&](const File& file) {
        const auto parent = install.parent_of(file.path, /*make=*/false);
        if (!parent) return true;
        struct stat status {};
        return ::fstatat(parent->first, std::string(parent->second).c_str(), &status, 0) != 0 ||
               !S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) != file.size;
    });
    return manifest;
}

}  // namespace vorn::update
