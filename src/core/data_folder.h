// Where the launcher keeps what it stores: the data folder and the game's install folders.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::launcher {

// Reads one environment variable, nothing when unset. The process's by default; tests give
// their own so that nothing leaks between them.
using GetEnv = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// XDG_DATA_HOME/vorn when it is absolute, else $HOME/.local/share/vorn, else nothing.
std::optional<std::filesystem::path> data_dir(const GetEnv& env = process_env);

// The install folder of an edition: <data>/game/<edition>.
std::optional<std::filesystem::path> game_dir(std::string_view edition,
                                              const GetEnv& env = process_env);

}  // namespace vorn::launcher
