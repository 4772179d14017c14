// The launcher's own update: install a newer release, put it in place of the running program
// (or of its AppImage file) and start the new copy. Every failure is silent.
#include "core/self_update.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "core/data_folder.h"
#include "core/messages.h"
#include "core/release_fetch.h"
#include "core/startup_job.h"
#include "vorn_update/apply.h"
#include "vorn_update/checked_copy.h"

extern char** environ;

namespace vorn::launcher {
namespace fs = std::filesystem;
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The release's program, read from the launcher folder and checked against the signed chunks as
// it is copied into out, then given its bits and stored: the launcher folder may have been
// changed since the apply, which checks an unchanged file by its size only.
bool write_program(const fs::path& folder, const update::File& program, int out,
                   const std::stop_token& stop) {
    return update::copy_checked(folder, program, out, stop) &&
           ::fchmod(out, program.executable ? 0755 : 0644) == 0 && ::fsync(out) == 0;
}

// The program at target, replacing what is there.
bool copy_replacing(const fs::path& folder, const update::File& program, const fs::path& target,
                    const std::stop_token& stop) {
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) return false;
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return false;
    if (!write_program(folder, program, out.get(), stop) || !out.close()) {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

// The program put at target through a file written beside it and a rename: a process running
// target keeps its own file, and the path never holds a half-written one.
bool replace_by_copy(const fs::path& folder, const update::File& program, const fs::path& target,
                     const std::stop_token& stop) {
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd out(::mkstemp(pattern.data()));
    if (out.get() < 0) return false;
    const fs::path temp = pattern;
    if (!write_program(folder, program, out.get(), stop) || !out.close() ||
        ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

constexpr std::string_view chunk_path_prefix = "/api/releases/launcher/chunks/";

bool start_program(const fs::path& program) {
    pid_t pid = 0;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // Not waited for: it is the launcher from now on.
    return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

}  // namespace

bool runs_from_appimage(const fs::path& executable, const std::optional<std::string>& appimage,
                        const std::optional<std::string>& appdir) {
    if (!appimage || !appdir || appdir->empty()) return false;
    // Components, without the empty and "." ones a trailing or doubled "/" leaves.
    const auto parts = [](const fs::path& p) {
        std::vector<fs::path> out;
        for (const auto& part : p) {
            if (!part.empty() && part != ".") out.push_back(part);
        }
        return out;
    };
    const auto exe = parts(executable);
    const auto dir = parts(fs::path(*appdir));
    if (dir.size() > exe.size()) return false;
    return std::equal(dir.begin(), dir.end(), exe.begin());
}

fs::path appimage_staging_path(const fs::path& appimage) {
    fs::path staging = appimage;
    if (staging.has_extension()) {
        staging.replace_extension("next");
    } else {
        staging += ".next";
    }
    return staging;
}

bool self_update(const Host& host) {
    const Config& config = *host.config;
    auto release = fetch_signed_release(config, update::Product::launcher(), std::nullopt,
                                        own_release_sequence);
    if (!release || release->sequence <= own_release_sequence) return false;
    auto data = data_dir(host.env);
    if (!data) return false;
    const fs::path folder = *data / "launcher";

    const update::FetchChunk fetch = [&config](const update::ChunkHash& hash,
                                               Bytes& bytes) -> Result<void, std::string> {
        auto got = api_get_bytes(config, std::string(chunk_path_prefix) + update::to_text(hash),
                                 std::nullopt, bytes);
        if (got) return {};
        if (auto* refused = std::get_if<api_error::Refused>(&got.error())) {
            return fail(refused->message);
        }
        return fail(std::string(messages::unreachable));
    };
    if (!update::apply_release(folder, *release, false, fetch, config.stop)) return false;
    const auto program =
        std::find_if(release->files.begin(), release->files.end(),
                     [&](const update::File& f) { return f.path == release->run; });
    if (program == release->files.end()) return false;

    auto running = host.running_executable();
    if (!running) return false;
    fs::path started;
    const auto appimage = host.env("APPIMAGE");
    const bool from_appimage = runs_from_appimage(*running, appimage, host.env("APPDIR"));
    // A release whose sequence is above the build's own, though its program is the one running,
    // would otherwise be put in place and started again at every start.
    if (update::holds_bytes(from_appimage ? fs::path(*appimage) : *running, *program, config.stop))
        return false;
    // Quit meanwhile (which also ends that check with false): nothing is replaced.
    if (config.stop.stop_requested()) return false;
    if (from_appimage) {
        const fs::path staging = appimage_staging_path(*appimage);
        if (!copy_replacing(folder, *program, staging, config.stop)) return false;
        if (::rename(staging.c_str(), appimage->c_str()) != 0) {
            ::unlink(staging.c_str());  // no copy is left beside the AppImage
            return false;
        }
        started = *appimage;
    } else {
        if (!replace_by_copy(folder, *program, *running, config.stop)) return false;
        started = *running;
    }
    // Quit meanwhile: the new copy is in place for the next start, and nothing starts now.
    if (config.stop.stop_requested()) return false;
    return start_program(started);
}

}  // namespace vorn::launcher
