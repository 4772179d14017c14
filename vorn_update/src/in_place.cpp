// Whether an installed file already is what staging it and moving it into place would leave.
#include "in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "chunk_reader.h"

namespace vorn::update {
namespace {

// Enough to keep a fast disk busy and the hashing off the critical path; more only contends.
constexpr std::size_t max_threads = 8;

}  // namespace

InPlaceCheck::InPlaceCheck(const std::filesystem::path& folder, std::stop_token stop)
    : folder_(files::retry_interrupted(
          [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })),
      stop_(std::move(stop)) {}

bool InPlaceCheck::holds(const File& file) {
    if (!folder_) return false;
    const files::Fd fd = files::open_beneath(folder_.get(), file.path);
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
    return read_chunks(fd.get(), file, buffer_, stop_);
}

std::vector<char> files_in_place(const std::filesystem::path& folder,
                                 std::span<const File* const> files, const std::stop_token& stop) {
    std::vector<char> held(files.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto check = [&] {
        InPlaceCheck in_place(folder, stop);
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();) {
            if (stop.stop_requested()) return;
            held[i] = in_place.holds(*files[i]);
        }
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
