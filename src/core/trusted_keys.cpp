// The trusted-keys text, line by line.
#include "core/trusted_keys.h"

#include <algorithm>

namespace vorn::launcher {
namespace {

bool blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
    });
}

}  // namespace

std::optional<update::TrustedKey> next_trusted_key(std::string_view& position) {
    while (!position.empty()) {
        std::size_t end = position.find('\n');
        std::string_view line = position.substr(0, end);
        position.remove_prefix(end == std::string_view::npos ? position.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A "#" after leading white space is no comment: that line is tried as a key and fails.
        if (blank(line) || line.starts_with('#')) continue;
        if (auto key = update::parse_trusted_key(line)) return key;
    }
    return std::nullopt;
}

}  // namespace vorn::launcher
