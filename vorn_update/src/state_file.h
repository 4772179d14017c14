// Reading a state file beside an install folder: the installed state, or the next state that an
// apply cut short during its moves left behind.
#pragma once

#include <filesystem>
#include <optional>

#include "vorn_update/manifest.h"

namespace vorn::update {

// The file's manifest when it is a small regular file that reads and validates; else nothing.
std::optional<Manifest> read_state_file(const std::filesystem::path& path);

}  // namespace vorn::update
