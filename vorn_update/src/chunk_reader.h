// Reading a file back as the chunks a manifest entry lists, each checked against its hash.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

#include "vorn_update/manifest.h"

namespace vorn::update {

// Reads the open file from where it stands as the entry's chunks, hashing each as it arrives.
// Each piece read goes to `piece`, when given, before its chunk's hash is known. False when a
// read fails, the file ends early, a chunk's hash differs, `piece` fails or stop is requested
// (checked before each piece). The buffer is the caller's, to be reused between files.
bool read_chunks(int fd, const File& file, std::vector<std::uint8_t>& buffer,
                 const std::stop_token& stop,
                 const std::function<bool(std::span<const std::uint8_t>)>& piece = {});

}  // namespace vorn::update
