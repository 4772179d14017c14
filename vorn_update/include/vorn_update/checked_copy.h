// Reading a file back as a verified manifest lists it, every chunk's hash checked on the way, so
// that what comes out is exactly the signed bytes, whatever has become of the file on disk since
// it was installed.
#pragma once

#include <filesystem>
#include <stop_token>

#include "vorn_update/manifest.h"

namespace vorn::update {

// Whether the regular file at path holds exactly the entry's bytes. Nothing else at path is
// read or waited for; a stop ends the reading with false.
bool holds_bytes(const std::filesystem::path& path, const File& file,
                 const std::stop_token& stop = {});

// Copies the entry's file in the install folder, reached without following any link, into the
// open file out; true only when it is a regular file that holds exactly the entry's bytes and
// every write succeeded. On false (a stop included), out may hold a part of them, for the caller
// to discard.
bool copy_checked(const std::filesystem::path& folder, const File& file, int out,
                  const std::stop_token& stop = {});

}  // namespace vorn::update
