// What can stand at a small file's name instead of the file: things that block, never end, are no
// file at all, or lead elsewhere.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace vorn::test_support {

struct StandIn {
    const char* name;
    // Puts the stand-in at the name; good is what a good copy of the file holds.
    void (*make)(const std::filesystem::path& at, std::string_view good);
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline const StandIn stand_ins[] = {
    {"FIFO", [](const std::filesystem::path& at, std::string_view) { ::mkfifo(at.c_str(), 0644); }},
    {"link to /dev/zero",
     [](const std::filesystem::path& at, std::string_view) {
         std::filesystem::create_symlink("/dev/zero", at);
     }},
    {"sparse file of 1 GiB",
     [](const std::filesystem::path& at, std::string_view) {
         write_file(at, "");
         std::filesystem::resize_file(at, 1u << 30);
     }},
    {"folder", [](const std::filesystem::path& at,
                  std::string_view) { std::filesystem::create_directory(at); }},
    {"link to a good copy",
     [](const std::filesystem::path& at, std::string_view good) {
         const auto copy = at.parent_path() / (".good-" + at.filename().string());
         write_file(copy, good);
         std::filesystem::create_symlink(copy, at);
     }},
};

}  // namespace vorn::test_support
