// Reading back the edition chosen in an earlier run.
#include "core/remembered_edition.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/white_space.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher {
namespace {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {  // a folder opens but does not read
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::optional<std::string> read_remembered_edition(const GetEnv& env) {
    auto data = data_dir(env);
    if (!data) return std::nullopt;
    auto text = read_whole_file(*data / "edition.txt");
    if (!text) return std::nullopt;
    return read_edition_text(*text);
}

std::optional<std::string> read_edition_text(std::string_view text) {
    // Edition names are ASCII, so bytes that are not UTF-8 never pass the name rule.
    const std::string_view name = trim_white_space(text);
    if (!update::is_edition_name(name)) return std::nullopt;
    return std::string(name);
}

}  // namespace vorn::launcher
