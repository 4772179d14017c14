// Starting the installed game: its executable in its folder, no arguments, the device token
// in its environment.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vorn_update/result.h"

namespace vorn::launcher {

// Starts folder/run with the given environment (the process's own by default) plus
// VORN_DEVICE_TOKEN, and does not wait for it. The error is the system's, as text.
Result<void, std::string> spawn_game(const std::filesystem::path& folder, std::string_view run,
                                     std::string_view device_token,
                                     char* const* base_env = nullptr);

}  // namespace vorn::launcher
