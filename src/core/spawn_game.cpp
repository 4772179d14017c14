// The game is started with posix_spawn: its exec errors come back as the call's result, so a
// missing or non-executable file is reported before the launcher quits.
#include "core/spawn_game.h"

#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "vorn_update/apply.h"

extern char** environ;

namespace vorn::launcher {

namespace {
constexpr std::string_view token_variable = "VORN_DEVICE_TOKEN";

std::string os_error_text(int number) {
    return update::apply_error::Io::from_errno(number).text();
}

// The environment without any VORN_DEVICE_TOKEN of its own, then the token.
std::vector<std::string> game_environment(char* const* base, std::string_view token) {
    std::vector<std::string> env;
    for (char* const* entry = base; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (text.starts_with(token_variable) && text.substr(token_variable.size()).starts_with('='))
            continue;
        env.emplace_back(text);
    }
    env.push_back(std::string(token_variable) + "=" + std::string(token));
    return env;
}
}  // namespace

Result<void, std::string> spawn_game(const std::filesystem::path& folder, std::string_view run,
                                     std::string_view device_token, char* const* base_env) {
    // Absolute, since the path is resolved after the change of folder.
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::absolute(folder, ignored);
    const std::string executable = (base / std::filesystem::path(run)).native();
    const std::string working = base.native();

    std::vector<std::string> env = game_environment(base_env ? base_env : environ, device_token);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string argv0 = executable;
    char* argv[] = {argv0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (int e = posix_spawn_file_actions_init(&actions)) return fail(os_error_text(e));
    int error = posix_spawn_file_actions_addchdir_np(&actions, working.c_str());
    pid_t pid = 0;
    if (error == 0)
        error = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return fail(os_error_text(error));
    return {};
}

}  // namespace vorn::launcher
