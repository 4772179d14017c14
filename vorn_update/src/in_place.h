// Whether an installed file already is what staging it and moving it into place would leave, so
// that a repair can keep it as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stop_token>
#include <vector>

#include "file_ops.h"
#include "vorn_update/manifest.h"

namespace vorn::update {

// Reads installed files to check them where they lie; the buffer is reused between files.
class InPlaceCheck {
public:
    // folder: the install folder, opened once; a folder that cannot be opened keeps nothing.
    InPlaceCheck(const std::filesystem::path& folder, std::stop_token stop);

    // True when the file at the manifest entry's path, reached without following any link, is a
    // regular file of this user with one link, the entry's permission bits and size, and every
    // chunk's hash at its offset. Any failure to tell is false, a stop included: the file is then
    // staged. Nothing else at the path is read or waited for.
    bool holds(const File& file);

private:
    files::Fd folder_;
    std::stop_token stop_;
    std::vector<std::uint8_t> buffer_;
};

// For each file, whether InPlaceCheck::holds it; the files are checked on a few threads at once.
// Once stop is requested, the files not yet checked are not held.
std::vector<char> files_in_place(const std::filesystem::path& folder,
                                 std::span<const File* const> files, const std::stop_token& stop);

}  // namespace vorn::update
