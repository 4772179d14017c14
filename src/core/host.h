// What the launcher takes from the machine it runs on: the built-in server configuration, the
// environment and the running executable's path. The program takes the process's; tests give
// their own so that nothing leaks between them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/config.h"
#include "core/data_folder.h"

namespace vorn::launcher {

struct Host {
    std::shared_ptr<const Config> config;
    // XDG_DATA_HOME, HOME, APPIMAGE, APPDIR.
    GetEnv env;
    std::function<std::optional<std::filesystem::path>()> running_executable;

    // The built-in configuration, the process's environment, /proc/self/exe.
    static Host process();
};

}  // namespace vorn::launcher
