// Reading a file back as the chunks a manifest entry lists, each checked against its hash.
#include "chunk_reader.h"

#include <algorithm>

#include "file_ops.h"
#include "vorn_update/blake3.h"

namespace vorn::update {
namespace {

// Large enough for the hasher's wide paths, small enough to stay in the cache between the read
// and the hash.
constexpr std::size_t read_block = 512 * 1024;

}  // namespace

bool read_chunks(int fd, const File& file, std::vector<std::uint8_t>& buffer,
                 const std::stop_token& stop,
                 const std::function<bool(std::span<const std::uint8_t>)>& piece) {
    buffer.resize(read_block);
    for (const Chunk& chunk : file.chunks) {
        Blake3Hasher hasher;
        for (std::uint64_t left = chunk.size; left > 0;) {
            if (stop.stop_requested()) return false;
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, read_block));
            if (!files::read_exactly(fd, buffer.data(), size)) return false;
            const std::span<const std::uint8_t> bytes(buffer.data(), size);
            hasher.update(bytes);
            if (piece && !piece(bytes)) return false;
            left -= size;
        }
        if (hasher.finalize() != chunk.hash) return false;
    }
    return true;
}

}  // namespace vorn::update
