// fsync, write and rename taken over for the test binary: they do the real call unless a test has
// asked for a failure (or an action) where they act.
#include "failing_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

namespace vorn::launcher::testing_support {
namespace {

namespace fs = std::filesystem;

std::mutex mutex;
std::optional<fs::path> fsync_folder;
std::optional<fs::path> write_folder;
// Every write of the process comes here: the lock is taken only while writes fail somewhere.
std::atomic<bool> writes_fail{false};
std::optional<fs::path> rename_target;
std::optional<fs::path> watched_target;
std::function<void()> after_watched;

// Paths as the kernel names them, so that a link in a test's folder does not hide a match.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical;
}

bool in_folder(int fd, const std::optional<fs::path>& folder) {
    if (!folder) return false;
    std::error_code error;
    const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && path.parent_path() == *folder;
}

bool fsync_fails(int fd) {
    const std::lock_guard lock(mutex);
    return in_folder(fd, fsync_folder);
}

bool write_fails(int fd) {
    if (!writes_fail) return false;
    const std::lock_guard lock(mutex);
    return in_folder(fd, write_folder);
}

bool rename_fails(const char* to) {
    const std::lock_guard lock(mutex);
    return rename_target && resolved(to) == *rename_target;
}

// What to run after a rename onto to, if anything.
std::function<void()> after_rename(const char* to) {
    const std::lock_guard lock(mutex);
    if (!watched_target || resolved(to) != *watched_target) return {};
    return after_watched;
}

}  // namespace

void fail_fsync_in(std::optional<fs::path> folder) {
    const std::lock_guard lock(mutex);
    fsync_folder = folder ? std::optional(resolved(*folder)) : std::nullopt;
}

void fail_writes_in(std::optional<fs::path> folder) {
    const std::lock_guard lock(mutex);
    write_folder = folder ? std::optional(resolved(*folder)) : std::nullopt;
    writes_fail = write_folder.has_value();
}

void fail_rename_onto(std::optional<fs::path> target) {
    const std::lock_guard lock(mutex);
    rename_target = target ? std::optional(resolved(*target)) : std::nullopt;
}

void after_rename_onto(std::optional<fs::path> target, std::function<void()> then) {
    const std::lock_guard lock(mutex);
    watched_target = target ? std::optional(resolved(*target)) : std::nullopt;
    after_watched = std::move(then);
}

}  // namespace vorn::launcher::testing_support

using vorn::launcher::testing_support::after_rename;
using vorn::launcher::testing_support::fsync_fails;
using vorn::launcher::testing_support::rename_fails;
using vorn::launcher::testing_support::write_fails;

extern "C" int fsync(int fd) {
    if (fsync_fails(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    if (write_fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return static_cast<ssize_t>(::syscall(SYS_write, fd, bytes, count));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (rename_fails(to)) {
        errno = EBUSY;
        return -1;
    }
    const int renamed = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (renamed == 0) {
        if (const auto then = after_rename(to)) then();
    }
    return renamed;
}
