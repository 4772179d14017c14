// Driving and reading the launcher's window through the X tools.
#include "driver.h"

#include <signal.h>

#include <thread>

#include "screen.h"

namespace vorn::journey {

namespace x = kit::x11_testing;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool drawn(const QImage& w) {
    if (w.isNull()) return false;
    // A window not yet drawn is one colour (Xvfb's black); a frame has the backdrop's many.
    const QRgb first = w.pixel(0, 0);
    int samples = 0, different = 0;
    for (int y = 0; y < w.height(); y += 10)
        for (int x_pos = 0; x_pos < w.width(); x_pos += 10, ++samples)
            different += w.pixel(x_pos, y) != first;
    return different * 4 > samples;
}

bool await_activity(const std::function<QImage()>& shot, bool active,
                    std::chrono::milliseconds timeout) {
    return x::eventually(
        [&] {
            const QImage before = shot();
            std::this_thread::sleep_for(300ms);
            const QImage after = shot();
            return !before.isNull() && !after.isNull() && background_moved(before, after) == active;
        },
        timeout);
}

WindowDriver::WindowDriver(fs::path pictures, fs::path scratch)
    : pictures_(std::move(pictures)), scratch_(std::move(scratch)) {
    fs::create_directories(pictures_);
    fs::create_directories(scratch_);
}

bool WindowDriver::find(std::chrono::milliseconds timeout) {
    return x::eventually([&] { return !(id_ = x::find_window("^Vorn$")).empty(); }, timeout);
}

bool WindowDriver::first_frame(const std::string& name, std::chrono::milliseconds timeout) {
    return await(name, drawn, timeout).has_value();
}

QImage WindowDriver::shot() {
    if (id_.empty()) return {};
    const fs::path file = scratch_ / "shot.png";
    fs::remove(file);
    if (x::run({VORN_X11_SCREENSHOT, file.string(), id_}).status != 0) return {};
    QImage image(QString::fromStdString(file.string()));
    // Anything else is no picture of the launcher's window (one being unmapped, say).
    if (image.size() != QSize(960, 600)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> WindowDriver::await(const std::string& name,
                                          const std::function<bool(const QImage&)>& ok,
                                          std::chrono::milliseconds timeout,
                                          const std::function<void(const QImage&)>& each) {
    QImage last;
    for (auto end = Clock::now() + timeout; Clock::now() < end;) {
        const QImage now = shot();
        if (now.isNull()) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        last = now;
        if (each) each(last);
        if (ok(last)) {
            save(last, name);
            return last;
        }
    }
    if (!last.isNull()) save(last, name + "-not-seen");
    return std::nullopt;
}

void WindowDriver::save(const QImage& image, const std::string& name) const {
    image.save(QString::fromStdString(picture(name).string()), "PNG");
}

bool WindowDriver::activate() {
    x::run({"xdotool", "windowactivate", "--sync", id_});
    // The window manager's word is not the launcher's: under load it may take it in late, and
    // only then check for updates.
    return await_activity([this] { return shot(); }, true);
}

bool WindowDriver::reactivate() {
    const pid_t other = x::spawn({"xmessage", "-title", "elsewhere", "elsewhere"});
    std::string other_id;
    // The window manager's view is not enough: the program's own X layer lets a focus change
    // pass unseen when the focus comes back within about 100 ms.
    const bool away =
        x::eventually([&] { return !(other_id = x::find_window("^elsewhere$")).empty(); }) &&
        x::run({"xdotool", "windowactivate", "--sync", other_id}).status == 0 &&
        await_activity([this] { return shot(); }, false);
    const bool back = activate();
    x::stop(other);
    return away && back;
}

void WindowDriver::click(int x_pos, int y_pos) {
    // The press carries its own position; the program hit-tests it against the frame on
    // screen, so no hover frame is needed first.
    x::run({"xdotool", "mousemove", "--window", id_, std::to_string(x_pos), std::to_string(y_pos)});
    x::run({"xdotool", "click", "1"});
}

void WindowDriver::type(const std::string& text) {
    x::run({"xdotool", "type", "--delay", "40", text});
}

void WindowDriver::key(const std::string& keys) {
    x::run({"xdotool", "key", keys});
}

}  // namespace vorn::journey
