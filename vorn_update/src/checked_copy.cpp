// Reading a file back as a verified manifest lists it, every chunk's hash checked on the way.
#include "vorn_update/checked_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "chunk_reader.h"
#include "file_ops.h"

namespace vorn::update {
namespace {

// A regular file of the entry's size: anything else cannot hold its bytes.
bool sized_as(int fd, const File& file) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<std::uint64_t>(status.st_size) == file.size;
}

}  // namespace

bool holds_bytes(const std::filesystem::path& path, const File& file, const std::stop_token& stop) {
    // O_NONBLOCK: a FIFO at the path must not block.
    const files::Fd fd(files::retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    std::vector<std::uint8_t> buffer;
    return fd && sized_as(fd.get(), file) && read_chunks(fd.get(), file, buffer, stop);
}

bool copy_checked(const std::filesystem::path& folder, const File& file, int out,
                  const std::stop_token& stop) {
    const files::Fd root(files::retry_interrupted(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!root) return false;
    const files::Fd fd = files::open_beneath(root.get(), file.path);
    if (!fd || !sized_as(fd.get(), file)) return false;
    std::vector<std::uint8_t> buffer;
    return read_chunks(fd.get(), file, buffer, stop, [out](std::span<const std::uint8_t> bytes) {
        return bool(files::write_all(out, bytes));
    });
}

}  // namespace vorn::update
