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

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies source's bytes and permission bits into the open, empty file out.
bool copy_into(const fs::path& source, int out) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!write_all(out, buffer, static_cast<std::size_t>(n))) return false;
    }
    return ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
}

// A copy of source at target, replacing what is there.
bool copy_replacing(const fs::path& source, const fs::path& target) {
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) return false;
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) return false;
    if (!copy_into(source, out.get()) || !out.close()) {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

// Reads up to size bytes, fewer only at the end of the file.
ssize_t read_full(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Whether two regular files hold the same bytes.
bool same_bytes(const fs::path& a, const fs::path& b) {
    Fd first(::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    Fd second(::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat one {
    }, two{};
    if (first.get() < 0 || second.get() < 0 || ::fstat(first.get(), &one) != 0 ||
        ::fstat(second.get(), &two) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(two.st_mode) ||
        one.st_size != two.st_size) {
        return false;
    }
    std::vector<char> left(64 * 1024), right(64 * 1024);
    for (;;) {
        const ssize_t n = read_full(first.get(), left.data(), left.size());
        if (n < 0 || read_full(second.get(), right.data(), right.size()) != n) return false;
        if (n == 0) return true;
        if (!std::equal(left.begin(), left.begin() + n, right.begin())) return false;
    }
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

bool replace_by_copy(const fs::path& source, const fs::path& target) {
    // The copy is written beside the target and renamed over it: the running process keeps its
    // own inode, and the path never holds a half-written file.
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd out(::mkstemp(pattern.data()));
    if (out.get() < 0) return false;
    const fs::path temp = pattern;
    if (!copy_into(source, out.get()) || !out.close() ||
        ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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
    if (!update::apply_release(folder, *release, false, fetch)) return false;
    const fs::path fresh = folder / release->run;

    auto running = host.running_executable();
    if (!running) return false;
    fs::path program;
    const auto appimage = host.env("APPIMAGE");
    const bool from_appimage = runs_from_appimage(*running, appimage, host.env("APPDIR"));
    // A release whose sequence is above the build's own, though its program is the one running,
    // would otherwise be put in place and started again at every start.
    if (same_bytes(fresh, from_appimage ? fs::path(*appimage) : *running)) return false;
    if (from_appimage) {
        const fs::path staging = appimage_staging_path(*appimage);
        if (!copy_replacing(fresh, staging)) return false;
        if (::rename(staging.c_str(), appimage->c_str()) != 0) return false;
        program = *appimage;
    } else {
        if (!replace_by_copy(fresh, *running)) return false;
        program = *running;
    }
    // Quit meanwhile: the new copy is in place for the next start, and nothing starts now.
    if (config.stop.stop_requested()) return false;
    return start_program(program);
}

}  // namespace vorn::launcher
