// Whether an installed file already is what staging it and moving it into place would leave.
#include "in_place.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "vorn_update/blake3.h"

namespace vorn::update {
namespace {

// Large enough for the hasher's wide paths, small enough to stay in the cache between the read
// and the hash.
constexpr std::size_t read_block = 512 * 1024;

// Enough to keep a fast disk busy and the hashing off the critical path; more only contends.
constexpr std::size_t max_threads = 8;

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

std::vector<char> files_in_place(const std::filesystem::path& folder,
                                 std::span<const File* const> files) {
    std::vector<char> held(files.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto check = [&] {
        InPlaceCheck in_place(folder);
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();)
            held[i] = in_place.holds(*files[i]);
    };
    // Hashing is the cost and the files are independent; a few threads take them in turn.
    const std::size_t wanted = std::min<std::size_t>(
        {std::max(std::thread::hardware_concurrency(), 1u), max_threads, files.size()});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(check);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    check();
    for (auto& helper : helpers) helper.join();
    return held;
}

}  // namespace vorn::update
