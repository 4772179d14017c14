// Applying a release to an install folder: staging beside it, then moving files into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "vorn_update/manifest.h"
#include "vorn_update/result.h"

namespace vorn::update {

namespace apply_error {
// The caller's fetch failed; its message is meant for the user.
struct Fetch {
    std::string message;
};
// The chunk came with the wrong size or hash on both attempts.
struct Damaged {
    ChunkHash hash;
};
// A file-system step failed: an operating-system error (system category), or a failure of
// the library's own with only a description.
struct Io {
    std::error_code code;
    std::string description;

    static Io from_errno(int number);
    // True when code carries an operating-system error number.
    bool is_os_error() const;
    // "{description} (os error {number})" for operating-system errors, else the description.
    std::string text() const;
};
}  // namespace apply_error

using ApplyError = std::variant<apply_error::Fetch, apply_error::Damaged, apply_error::Io>;

// The caller's way to get a chunk's bytes by its hash into bytes (what they held is replaced;
// their room may be reused), or a message for the user. It may block and count what it
// receives; it is not told the expected size.
using FetchChunk = std::function<Result<void, std::string>(const ChunkHash& hash,
                                                           std::vector<std::uint8_t>& bytes)>;

// Brings folder to a verified manifest, on the calling thread. Chunks come from installed files
// when their copy passes the hash check, otherwise from fetch (at most twice per use).
// Once stop is requested (the program is ending), the apply ends soon with Io ECANCELED, or with
// the failure of a fetch the stop cut short, and removes what it had staged; the install folder
// is then as it was. It is no longer heard once the files are moving into place.
Result<void, ApplyError> apply_release(const std::filesystem::path& folder,
                                       const Manifest& manifest, bool repair,
                                       const FetchChunk& fetch, const std::stop_token& stop = {});

// Removes the folder at path with everything in it, never following symbolic links; a link at
// path is removed itself, nothing there is success, any other kind of file is ENOTDIR.
Result<void, apply_error::Io> remove_all_if_present(const std::filesystem::path& path);

// Exactly length bytes from offset, or nothing when the file cannot supply them.
std::optional<std::vector<std::uint8_t>> read_file_range(const std::filesystem::path& path,
                                                         std::uint64_t offset,
                                                         std::uint64_t length);

}  // namespace vorn::update
