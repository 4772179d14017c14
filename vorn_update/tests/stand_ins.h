// What can stand at a small file's name instead of the file: things that block, never end, are no
// file at all, or lead elsewhere.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

// What can stand at an installed file's name and is no file: opening a FIFO to read waits for a
// writer, a socket cannot be opened, and a device (/dev/zero here) reads without end. Each make
// is false when it cannot be made here (a device node needs root).
struct SpecialFile {
    const char* name;
    bool (*make)(const std::filesystem::path& at);
};

inline const SpecialFile special_files[] = {
    {"FIFO", [](const std::filesystem::path& at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
    {"socket",
     [](const std::filesystem::path& at) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (at.native().size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, at.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                                              sizeof address) == 0;
         if (fd >= 0) ::close(fd);
         return bound;
     }},
    {"device",
     [](const std::filesystem::path& at) {
         return ::mknod(at.c_str(), S_IFCHR | 0644, ::makedev(1, 5)) == 0;
     }},
};

}  // namespace vorn::test_support
