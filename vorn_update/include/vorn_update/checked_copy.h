// Reading a file back as a verified manifest lists it, every chunk's hash checked on the way, so
// that what comes out is exactly the signed bytes, whatever has become of the file on disk since
// it was installed.
#pragma once

#include <filesystem>

#include "vorn_update/manifest.h"

namespace vorn::update {

// Whether the regular file at path holds exactly the entry's bytes.
bool holds_bytes(const std::filesystem::path& path, const File& file);

// Copies the entry's file in the install folder, reached without following any link, into the
// open file out; true only when it holds exactly the entry's bytes. On false, out may hold a part
// of them, for the caller to discard.
bool copy_checked(const std::filesystem::path& folder, const File& file, int out);

}  // namespace vorn::update
