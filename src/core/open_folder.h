// Showing a folder in the desktop's file manager through "xdg-open".
#pragma once

#include <filesystem>
#include <string>

#include "vorn_update/result.h"

namespace vorn::launcher {

// Starts "xdg-open", as found on PATH, with the folder's absolute path as its only argument,
// in the launcher's working directory with its environment and standard streams; no shell
// reads the path. The launcher does not wait for it: a detached thread reaps it when it ends,
// so it leaves no zombie behind. The error is the system's, as text.
Result<void, std::string> open_folder(const std::filesystem::path& folder);

}  // namespace vorn::launcher
