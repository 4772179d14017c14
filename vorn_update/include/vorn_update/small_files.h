// The small files kept beside install folders and in the data folder (installed states, the
// account file, the remembered edition), read and written so that whatever stands at their
// names can neither block, nor exhaust memory, nor redirect a write; and the folders that hold
// them. What is made here gets its bits exactly, whatever the umask.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vorn_update/apply.h"

namespace vorn::update {

// The whole of the file at path when it is a regular file of at most limit bytes. Anything else
// (missing, a link, a FIFO, a device, a folder, larger) gives nothing, without blocking or
// reading more than limit + 1 bytes.
std::optional<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit);

// Creates the folder and its missing ancestors, each new one with the bits 0755; an existing
// folder is fine and keeps its own.
Result<void, apply_error::Io> create_folders(const std::filesystem::path& path);

// Creates path anew with bytes (whatever stood there, a link included, is removed, never
// followed). The new file gets exactly mode.
Result<void, apply_error::Io> write_new_file(const std::filesystem::path& path,
                                             std::string_view bytes, mode_t mode);

// Puts bytes at path through a new file created at temp (whatever stood there, a link included,
// is removed, never followed), then renamed over path. The new file gets exactly mode.
Result<void, apply_error::Io> write_by_rename(const std::filesystem::path& path,
                                              const std::filesystem::path& temp,
                                              std::string_view bytes, mode_t mode);

// The same through a temporary file of a fresh random name beside path, for files that several
// threads may write at once.
Result<void, apply_error::Io> write_by_rename(const std::filesystem::path& path,
                                              std::string_view bytes, mode_t mode);

}  // namespace vorn::update
