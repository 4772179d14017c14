// Reading small files without blocking or following links, and writing them by a rename.
#include "vorn_update/small_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "file_ops.h"

namespace vorn::update {

using apply_error::Io;

std::optional<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO waits for a writer otherwise. O_NOFOLLOW: a link is not the file.
    const files::Fd fd(files::retry_interrupted([&] {
        return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }));
    if (!fd) return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > limit) {
        return std::nullopt;
    }
    // The size may change while reading: read at most one byte past the limit to notice.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > limit) return std::nullopt;
            text.resize(std::min(limit + 1, text.size() * 2));
        }
        const ssize_t got = files::retry_interrupted(
            [&] { return ::read(fd.get(), text.data() + done, text.size() - done); });
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

Result<void, Io> create_folders(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return {};
        return fail(Io::from_errno(ENOTDIR));
    }
    if (errno != ENOENT) return fail(Io::from_errno(errno));
    if (const auto parent = path.parent_path(); !parent.empty() && parent != path) {
        if (auto made = create_folders(parent); !made) return made;
    }
    if (::mkdir(path.c_str(), files::folder_mode) != 0) {
        // Made meanwhile, or named again with a trailing "/" or ".": what counts is a folder.
        const int error = errno;
        if (error == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return {};
        return fail(Io::from_errno(error));
    }
    // The umask may have taken bits off; the folder's are fixed.
    const files::Fd made(files::retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!made || ::fchmod(made.get(), files::folder_mode) != 0) return fail(Io::from_errno(errno));
    return {};
}

Result<void, Io> write_new_file(const std::filesystem::path& path, std::string_view bytes,
                                mode_t mode) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Io::from_errno(errno));
    // O_EXCL fails on anything at path, a link included, so nothing is written through one.
    files::Fd out(files::retry_interrupted([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }));
    // The umask may have taken bits off; the file's are fixed.
    if (!out || ::fchmod(out.get(), mode) != 0) {
        const int error = errno;
        if (out) ::unlink(path.c_str());
        return fail(Io::from_errno(error));
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (auto written = files::write_all(out.get(), {data, bytes.size()}); !written) {
        ::unlink(path.c_str());
        return fail(written.error());
    }
    return {};
}

Result<void, Io> write_by_rename(const std::filesystem::path& path,
                                 const std::filesystem::path& temp, std::string_view bytes,
                                 mode_t mode) {
    if (auto written = write_new_file(temp, bytes, mode); !written) return written;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail(Io::from_errno(error));
    }
    return {};
}

Result<void, Io> write_by_rename(const std::filesystem::path& path, std::string_view bytes,
                                 mode_t mode) {
    // A name no other writer picks: 96 random bits.
    std::array<unsigned char, 12> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        return fail(Io::from_errno(errno));
    }
    std::string name = "." + path.filename().string() + ".";
    for (unsigned char byte : random) {
        name.push_back("0123456789abcdef"[byte >> 4]);
        name.push_back("0123456789abcdef"[byte & 15]);
    }
    return write_by_rename(path, path.parent_path() / name, bytes, mode);
}

}  // namespace vorn::update
