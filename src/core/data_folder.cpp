// The data folder, found anew from the environment at every call.
#include "core/data_folder.h"

#include <cstdlib>

namespace vorn::launcher {

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> data_dir(const GetEnv& env) {
    // An empty or relative XDG_DATA_HOME is passed over, as the XDG rules require.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && xdg->starts_with('/'))
        return std::filesystem::path(*xdg) / "vorn";
    if (auto home = env("HOME")) return std::filesystem::path(*home) / ".local/share" / "vorn";
    return std::nullopt;
}

std::optional<std::filesystem::path> game_dir(std::string_view edition, const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return std::nullopt;
    return *data / "game" / edition;
}

}  // namespace vorn::launcher
