// Reading the stand-in game's record.
#include "played.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace vorn::journey {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each "run pid=" line opens a new record, and the key lines after it fill that newest record, so
// repeated keys overwrite and unknown lines are dropped.
std::vector<Played> read_played(const std::filesystem::path& log) {
    std::vector<Played> runs;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        const auto value = [&](const char* key) -> std::optional<std::string> {
            // rfind at position 0 matches only a prefix. For example, "version=1.1.0 (journey)"
            // yields "1.1.0 (journey)".
            if (line.rfind(key, 0) != 0) return std::nullopt;
            return line.substr(std::string_view(key).size());
        };
        if (auto pid = value("run pid=")) {
            runs.push_back({});
            // atoi gives 0 for text that is not a number.
            runs.back().pid = std::atoi(pid->c_str());
        } else if (runs.empty()) {
            // Lines before the first run have no record to fill.
            continue;
        } else if (auto v = value("version=")) {
            runs.back().version = *v;
        } else if (auto v = value("folder=")) {
            runs.back().folder = *v;
        } else if (auto v = value("arguments=")) {
            runs.back().arguments = *v;
        } else if (auto v = value("device-token=")) {
            runs.back().device_token = *v;
        }
    }
    return runs;
}

}  // namespace vorn::journey
