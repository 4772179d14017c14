// The POSIX file calls the apply is built from, with interrupted calls retried.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "vorn_update/apply.h"

namespace vorn::update::files {

using Io = apply_error::Io;

// The bits of every folder the library makes and of the files kept beside install folders, set
// exactly whatever the umask: a folder or file others may write to would let them replace what is
// installed and then run.
constexpr mode_t folder_mode = 0755;
constexpr mode_t state_file_mode = 0644;

// An open file descriptor, closed when dropped (close errors carry no news after fsync).
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Calls op until it does not fail with EINTR.
template <class Op>
auto retry_interrupted(Op op) {
    for (;;) {
        auto result = op();
        if (!(result == -1 && errno == EINTR)) return result;
    }
}

// Creates path anew for writing, readable and writable by its owner only until the caller gives
// it its bits; whatever stood there is removed, never opened.
Result<Fd, Io> create_for_writing(const std::filesystem::path& path);

// Writes every byte; a write that makes no progress is an error of its own.
Result<void, Io> write_all(int fd, std::span<const std::uint8_t> bytes);

// Opens path beneath the open folder for reading with no link anywhere on the way, without
// waiting on whatever stands there (a FIFO opens at once): the caller checks with fstat that it
// is a regular file before reading. An empty Fd on any failure, a kernel without openat2 included.
Fd open_beneath(int folder, const std::string& path);

// Reads exactly length bytes into `into`; false on an error or an early end of the file.
bool read_exactly(int fd, std::uint8_t* into, std::size_t length);

// Reads exactly length bytes at offset into buffer (resized to length); false on any failure.
bool read_range_into(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length,
                     std::vector<std::uint8_t>& buffer);

// Opens the folders of relative paths inside an install folder one component at a time, never
// through a link: a link where a folder is needed is a way out of the install folder, never to be
// followed. The last folder opened stays open for the next call, since a manifest lists the
// files of one folder together.
class InstallFolder {
public:
    // Whether the file at this relative path may be removed to make way for a folder.
    using Removable = std::function<bool(std::string_view path)>;

    explicit InstallFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The open folder holding the relative path's last component, and that component; the
    // folder stays open until the next call. Without make, anything but a folder on the way
    // fails (ENOENT, ENOTDIR, ELOOP). With make, a missing folder is created (folder_mode), a
    // link in the way is removed, and a file in the way too when removable says so (else
    // ENOTDIR).
    Result<std::pair<int, std::string_view>, Io> parent_of(std::string_view relative, bool make,
                                                           const Removable& removable = {});

private:
    Result<Fd, Io> open_root(bool make);

    std::filesystem::path folder_;
    std::string open_path_;  // relative path of open_ (empty: the install folder)
    Fd open_;
};

// Removes the folder name inside the open folder parent with all it holds, never following a
// link; nothing there is fine.
Result<void, Io> remove_tree_at(int parent, const char* name);

// Holds an exclusive advisory lock on the file at path (created if missing, with
// state_file_mode; anything but a regular file there is removed, never followed or locked) until
// dropped; waits while another holds it, in this process or another, until stop (ECANCELED).
Result<Fd, Io> lock_file(const std::filesystem::path& path, const std::stop_token& stop);

}  // namespace vorn::update::files
