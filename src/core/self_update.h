// The launcher's own update: install a newer release, put it in place of the running program
// (or of its AppImage file) and start the new copy.
#pragma once

#include <filesystem>
#include <optional>

#include "core/host.h"

namespace vorn::launcher {

// True once a new launcher has been started; every failure is silent and gives false.
bool self_update(const Host& host);

// Whether the executable runs from the AppImage mounted at appdir: appdir is a leading run of
// the executable path's components.
bool runs_from_appimage(const std::filesystem::path& executable,
                        const std::optional<std::string>& appimage,
                        const std::optional<std::string>& appdir);

// The AppImage path with its extension replaced by "next", or ".next" added.
std::filesystem::path appimage_staging_path(const std::filesystem::path& appimage);

}  // namespace vorn::launcher
