// The POSIX file calls the apply is built from, with interrupted calls retried.
#include "file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

#include "vorn_update/small_files.h"

namespace vorn::update {
namespace files {

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

Result<Fd, Io> create_for_writing(const std::filesystem::path& path) {
    // Whatever stands at path goes unopened: a FIFO would block the open, a link lead elsewhere.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Io::from_errno(errno));
    const int fd = retry_interrupted([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0) return fail(Io::from_errno(errno));
    return Fd(fd);
}

Result<void, Io> write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0) return fail(Io::from_errno(errno));
        if (written == 0) return fail(Io{{}, "failed to write whole buffer"});
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Fd open_beneath(int folder, const std::string& path) {
    open_how how{};
    // O_NONBLOCK: opening a FIFO waits for a writer otherwise. Reads of a regular file ignore it.
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return Fd(static_cast<int>(retry_interrupted(
        [&] { return ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how); })));
}

bool read_exactly(int fd, std::uint8_t* into, std::size_t length) {
    while (length > 0) {
        const ssize_t got = retry_interrupted([&] { return ::read(fd, into, length); });
        if (got <= 0) return false;
        into += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool read_range_into(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length,
                     std::vector<std::uint8_t>& buffer) {
    // O_NONBLOCK: whatever replaced the file since it was planned, a FIFO must not block.
    const Fd fd(retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (!fd) return false;
    // Only a regular file long enough supplies the range: fail before allocating for it.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (offset > size || length > size - offset) return false;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        length > buffer.max_size()) {
        return false;
    }
    if (::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return false;

    buffer.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = retry_interrupted(
            [&] { return ::read(fd.get(), buffer.data() + done, buffer.size() - done); });
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

namespace {

// Removes the folder name inside parent with all it holds; returns 0 or an errno value.
// Opening with O_NOFOLLOW means a folder swapped for a link is never entered.
int remove_tree(int parent, const char* name) {
    const int fd = retry_interrupted(
        [&] { return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;

        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                error = errno;
                break;
            }
            is_folder = S_ISDIR(status.st_mode);
        }
        const int removed = is_folder ? remove_tree(fd, entry->d_name)
                                      : (::unlinkat(fd, entry->d_name, 0) == 0 ? 0 : errno);
        if (removed != 0 && removed != ENOENT) {
            error = removed;
            break;
        }
    }
    ::closedir(dir);
    if (error != 0) return error;
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

Result<Fd, Io> InstallFolder::open_root(bool make) {
    // The install folder itself may be a link (a game moved to another disk): it is followed.
    const auto open = [&] {
        return Fd(retry_interrupted(
            [&] { return ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    };
    Fd root = open();
    if (!root && errno == ENOENT && make) {
        if (auto made = update::create_folders(folder_); !made) return fail(made.error());
        root = open();
    }
    if (!root) return fail(Io::from_errno(errno));
    return root;
}

Result<std::pair<int, std::string_view>, Io> InstallFolder::parent_of(std::string_view relative,
                                                                      bool make,
                                                                      const Removable& removable) {
    const auto slash = relative.rfind('/');
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    const std::string_view name = relative.substr(slash + 1);
    if (open_ && parent == open_path_) return std::pair{open_.get(), name};

    open_ = Fd();
    auto root = open_root(make);
    if (!root) return fail(root.error());
    Fd folder = std::move(*root);
    for (std::size_t start = 0; start < parent.size();) {
        const std::size_t end = std::min(parent.find('/', start), parent.size());
        const std::string part(parent.substr(start, end - start));
        const auto open = [&] {
            return Fd(retry_interrupted([&] {
                return ::openat(folder.get(), part.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }));
        };
        // Something else than a folder in the way: a link goes; a file only when removable.
        Fd next = open();
        if (!next && make && (errno == ENOTDIR || errno == ELOOP)) {
            struct stat status {};
            if (::fstatat(folder.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                return fail(Io::from_errno(errno));
            }
            if (!S_ISLNK(status.st_mode) && !(removable && removable(parent.substr(0, end)))) {
                return fail(Io::from_errno(ENOTDIR));
            }
            if (::unlinkat(folder.get(), part.c_str(), 0) != 0) return fail(Io::from_errno(errno));
            errno = ENOENT;
        }
        if (!next && make && errno == ENOENT) {
            if (::mkdirat(folder.get(), part.c_str(), folder_mode) != 0)
                return fail(Io::from_errno(errno));
            next = open();
            // The umask may have taken bits off; the folder's are fixed.
            if (next && ::fchmod(next.get(), folder_mode) != 0) return fail(Io::from_errno(errno));
        }
        if (!next) return fail(Io::from_errno(errno));
        folder = std::move(next);
        start = end + 1;
    }
    open_ = std::move(folder);
    open_path_ = parent;
    return std::pair{open_.get(), name};
}

Result<void, Io> remove_tree_at(int parent, const char* name) {
    const int error = remove_tree(parent, name);
    if (error != 0 && error != ENOENT) return fail(Io::from_errno(error));
    return {};
}

namespace {

// Takes the exclusive lock, waiting while another holds it. flock cannot be woken from another
// thread, so with a stop to watch the lock is tried a few times a second and the stop ends the
// wait at once.
Result<void, Io> take_lock(int fd, const std::stop_token& stop) {
    if (!stop.stop_possible()) {
        if (retry_interrupted([&] { return ::flock(fd, LOCK_EX); }) != 0) {
            return fail(Io::from_errno(errno));
        }
        return {};
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock held(mutex);
    for (;;) {
        if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return {};
        if (errno != EWOULDBLOCK) return fail(Io::from_errno(errno));
        woken.wait_for(held, stop, std::chrono::milliseconds(100), [] { return false; });
        if (stop.stop_requested()) return fail(Io::from_errno(ECANCELED));
    }
}

}  // namespace

Result<Fd, Io> lock_file(const std::filesystem::path& path, const std::stop_token& stop) {
    const auto open = [&] {
        return Fd(retry_interrupted([&] {
            return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          state_file_mode);
        }));
    };
    const auto regular = [](const Fd& fd) {
        struct stat status {};
        return ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode);
    };
    Fd fd = open();
    // Anything but a regular file at the name (a link, a FIFO, a socket, a device) is an obstacle
    // to remove, never a file to lock.
    if (fd ? !regular(fd) : (errno == ELOOP || errno == ENXIO)) {
        fd = Fd();
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Io::from_errno(errno));
        fd = open();
        if (fd && !regular(fd)) return fail(Io::from_errno(EEXIST));  // put back meanwhile
    }
    if (!fd) return fail(Io::from_errno(errno));
    // Ours, made under whatever umask (or by an older launcher): its bits are fixed.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return fail(Io::from_errno(errno));
    if (status.st_uid == ::geteuid() && (status.st_mode & 07777) != state_file_mode &&
        ::fchmod(fd.get(), state_file_mode) != 0) {
        return fail(Io::from_errno(errno));
    }
    if (auto locked = take_lock(fd.get(), stop); !locked) return fail(locked.error());
    return fd;
}

}  // namespace files

Result<void, apply_error::Io> remove_all_if_present(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return {};
        return fail(apply_error::Io::from_errno(errno));
    }
    if (S_ISLNK(status.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return fail(apply_error::Io::from_errno(errno));
        return {};
    }
    if (!S_ISDIR(status.st_mode)) return fail(apply_error::Io::from_errno(ENOTDIR));
    const int error = files::remove_tree(AT_FDCWD, path.c_str());
    if (error != 0 && error != ENOENT) return fail(apply_error::Io::from_errno(error));
    return {};
}

std::optional<std::vector<std::uint8_t>> read_file_range(const std::filesystem::path& path,
                                                         std::uint64_t offset,
                                                         std::uint64_t length) {
    std::vector<std::uint8_t> bytes;
    if (!files::read_range_into(path, offset, length, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace vorn::update
