// Makes staged files durable in bulk: one sync of their file system instead of one fsync per
// file, still before any of them is moved into place.
#include "staged_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace vorn::update {

void StagedSync::add(files::Fd file, std::filesystem::path path) {
    // Only a hint: the sync below is what counts.
    ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!first_) first_ = std::move(file);
    paths_.push_back(std::move(path));
}

Result<void, files::Io> StagedSync::sync() {
    if (!first_) return {};
    if (files::retry_interrupted([&] { return ::syncfs(first_.get()); }) != 0) {
        return fail(files::Io::from_errno(errno));
    }
    // A file keeps a writeback error that no one has asked for, and a new descriptor is told of
    // it: so each file reports its own, even on kernels whose sync of a file system does not.
    constexpr unsigned wait_for_all =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    for (const auto& path : paths_) {
        const files::Fd file(files::retry_interrupted(
            [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
        if (!file || files::retry_interrupted(
                         [&] { return ::sync_file_range(file.get(), 0, 0, wait_for_all); }) != 0) {
            return fail(files::Io::from_errno(errno));
        }
    }
    first_ = files::Fd();
    paths_.clear();
    return {};
}

}  // namespace vorn::update
