// posix_spawnp runs the program directly (no shell) and reports a failed exec as its result.
#include "core/open_folder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "vorn_update/apply.h"

extern char** environ;

namespace vorn::launcher {

Result<void, std::string> open_folder(const std::filesystem::path& folder) {
    // Absolute, so that no path can read as one of xdg-open's options.
    std::error_code ignored;
    std::string path = std::filesystem::absolute(folder, ignored).native();
    if (path.empty()) path = folder.native();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), path.data(), nullptr};

    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ))
        return fail(update::apply_error::Io::from_errno(error).text());
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the finished child stays a zombie until the launcher ends.
    }
    return {};
}

}  // namespace vorn::launcher
