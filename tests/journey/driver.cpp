// Driving and reading the launcher's window through the X tools.
#include "driver.h"

#include <signal.h>

#include <QPainter>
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

bool await_background_moving(const std::function<QImage()>& shot,
                             std::chrono::milliseconds timeout) {
    return x::eventually(
        [&] {
            const QImage before = shot();
            std::this_thread::sleep_for(300ms);
            const QImage after = shot();
            return !before.isNull() && !after.isNull() && background_moved(before, after);
        },
        timeout);
}

namespace {

bool close_lit(const QImage& w) {
    return red_pixels(w, close_button) * 2 > close_button.width() * close_button.height();
}

// The window with its close button blanked, to compare the rest.
QImage without_close_button(QImage w) {
    QPainter(&w).fillRect(close_button, Qt::black);
    return w;
}

}  // namespace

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
    return await_background_moving([this] { return shot(); });
}

void WindowDriver::point_at(QPoint at) {
    x::run(
        {"xdotool", "mousemove", "--window", id_, std::to_string(at.x()), std::to_string(at.y())});
}

bool WindowDriver::await_inactive() {
    // A background that stands still is not enough: a launcher that paints late shows one too.
    // But the frame drawn for a move of the pointer also shows every tick of the background (one
    // each 33.3 ms while active) that came due before the launcher took in the move: when the
    // frame that lights the close button, for a move made three tick periods after the shot
    // before it, shows the background where that shot had it, no tick came due, and the launcher
    // takes its window for inactive.
    const auto still = [&] {
        point_at(on_strip);
        const auto before = await("inactive-before", [](const QImage& w) { return !close_lit(w); });
        if (!before) return false;
        std::this_thread::sleep_for(100ms);
        point_at(close_button.center());
        const auto after = await("inactive-after", close_lit);
        return after &&
               !background_moved(without_close_button(*before), without_close_button(*after));
    };
    const bool inactive = x::eventually(still);
    point_at(on_strip);
    return inactive;
}

bool WindowDriver::reactivate() {
    // In the screen's corner below the launcher's window, away from its close button.
    const pid_t other =
        x::spawn({"xmessage", "-geometry", "+0-0", "-title", "elsewhere", "elsewhere"});
    std::string other_id;
    // The window manager's view is not enough: the program's own X layer lets a focus change
    // pass unseen when the focus comes back within about 100 ms.
    const bool away =
        x::eventually([&] { return !(other_id = x::find_window("^elsewhere$")).empty(); }) &&
        x::run({"xdotool", "windowactivate", "--sync", other_id}).status == 0 && await_inactive();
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
