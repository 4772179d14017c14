// A whole file mapped read-only, so that an answer is sent from the page cache without copies.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vorn::devserver {

class MappedFile {
public:
    // Nothing when the path is not a regular file that can be opened and mapped.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path& path);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {data_, size_}; }

private:
    MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}

    const char* data_;
    std::size_t size_;
};

}  // namespace vorn::devserver
