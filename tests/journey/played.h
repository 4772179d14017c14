// The stand-in game's record of its runs (tools/demo-game/vorn writes it as played.log).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn::journey {

// One run of the stand-in game, as it recorded itself.
struct Played {
    pid_t pid = -1;
    std::string version, folder, arguments, device_token;
};

// The runs in the record at `log`, oldest first; none when it cannot be read.
std::vector<Played> read_played(const std::filesystem::path& log);

// A file's bytes, empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace vorn::journey
