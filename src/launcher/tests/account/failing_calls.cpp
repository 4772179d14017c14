// fsync and rename taken over for the test binary: they do the real call unless a test has asked
// for a failure where they act.
#include "failing_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

namespace vorn::launcher::testing_support {
namespace {

namespace fs = std::filesystem;

std::mutex mutex;
std::optional<fs::path> fsync_folder;
std::optional<fs::path> rename_target;

// Paths as the kernel names them, so that a link in a test's folder does not hide a match.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical;
}

bool fsync_fails(int fd) {
    const std::lock_guard lock(mutex);
    if (!fsync_folder) return false;
    std::error_code error;
    const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && path.parent_path() == *fsync_folder;
}

bool rename_fails(const char* to) {
    const std::lock_guard lock(mutex);
    return rename_target && resolved(to) == *rename_target;
}

}  // namespace

void fail_fsync_in(std::optional<fs::path> folder) {
    const std::lock_guard lock(mutex);
    fsync_folder = folder ? std::optional(resolved(*folder)) : std::nullopt;
}

void fail_rename_onto(std::optional<fs::path> target) {
    const std::lock_guard lock(mutex);
    rename_target = target ? std::optional(resolved(*target)) : std::nullopt;
}

}  // namespace vorn::launcher::testing_support

using vorn::launcher::testing_support::fsync_fails;
using vorn::launcher::testing_support::rename_fails;

extern "C" int fsync(int fd) {
    if (fsync_fails(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (rename_fails(to)) {
        errno = EBUSY;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}
