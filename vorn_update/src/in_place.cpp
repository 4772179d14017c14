// Whether an installed file already is what staging it and moving it into place would leave.
#include "in_place.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "vorn_update/blake3.h"

namespace vorn::update {
namespace {

// Large enough for the hasher's wide paths, small enough to stay in the cache between the read
// and the hash.
constexpr std::size_t read_block = 512 * 1024;

// Opens path beneath the folder with no link anywhere on the way; -1 on any failure, including a
// kernel without openat2 (the file is then simply staged).
int open_beneath(int folder, const std::string& path) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(files::retry_interrupted(
        [&] { return ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how); }));
}

bool read_exactly(int fd, std::uint8_t* into, std::size_t length) {
    while (length > 0) {
        const ssize_t got = files::retry_interrupted([&] { return ::read(fd, into, length); });
        if (got <= 0) return false;
        into += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

InPlaceCheck::InPlaceCheck(const std::filesystem::path& folder)
    : folder_(files::retry_interrupted(
          [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })) {}

bool InPlaceCheck::holds(const File& file) {
    if (!folder_) return false;
    const files::Fd fd(open_beneath(folder_.get(), file.path));
    if (!fd) return false;

    // What a staged file gets: ours, one name, exact bits. Anything else is rewritten.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != (file.executable ? 0755u : 0644u) ||
        static_cast<std::uint64_t>(status.st_size) != file.size) {
        return false;
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    buffer_.resize(read_block);
    for (const Chunk& chunk : file.chunks) {
        Blake3Hasher hasher;
        for (std::size_t left = chunk.size; left > 0;) {
            const std::size_t piece = std::min(left, buffer_.size());
            if (!read_exactly(fd.get(), buffer_.data(), piece)) return false;
            hasher.update({buffer_.data(), piece});
            left -= piece;
        }
        if (hasher.finalize() != chunk.hash) return false;
    }
    return true;
}

}  // namespace vorn::update
