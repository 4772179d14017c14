// Makes staged files durable in bulk: one sync of their file system instead of one fsync per
// file, still before any of them is moved into place.
#pragma once

#include <filesystem>
#include <vector>

#include "file_ops.h"

namespace vorn::update {

class StagedSync {
public:
    // Takes a staged file whose bytes and bits are all written, and its path. Its writeback
    // starts at once, so the device works while the next files are staged.
    void add(files::Fd file, std::filesystem::path path);

    // Syncs the file system that holds the staged files, then asks each file for its own
    // writeback errors without another flush. Once it succeeds, every file added is stored.
    Result<void, files::Io> sync();

private:
    // The first staged file, kept open: the sync goes to its file system and reports every
    // writeback error there since it was opened.
    files::Fd first_;
    std::vector<std::filesystem::path> paths_;
};

}  // namespace vorn::update
