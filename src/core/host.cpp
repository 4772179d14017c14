// The process's own host: built-in configuration, environment, executable path.
#include "core/host.h"

#include <system_error>

namespace vorn::launcher {

Host Host::process() {
    // The built-in configuration lives as long as the program; the handle does not own it.
    std::shared_ptr<const Config> config(std::shared_ptr<const Config>{}, &built_in_config());
    return Host{
        std::move(config),
        process_env,
        []() -> std::optional<std::filesystem::path> {
            std::error_code error;
            auto path = std::filesystem::read_symlink("/proc/self/exe", error);
            if (error) return std::nullopt;
            return path;
        },
    };
}

}  // namespace vorn::launcher
