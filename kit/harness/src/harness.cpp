// The headless render harness.
#include "kit/harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <cstdlib>

namespace kit {
namespace {

// Wraps a plain render function as an entity, so a test can give a root as a function without
// writing its own view type.
struct RootFn {
    std::function<AnyElement(Window&, App&)> render_fn;
    AnyElement render(Window& w, Context<RootFn>& cx) { return render_fn(w, cx); }
};

}  // namespace

// Compares each channel separately: (10,10,10,255) and (12,9,10,254) are near at the default
// tolerance of 2.
bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

Harness::Harness(App& app, std::function<AnyView(Window&, App&)> build_root, Size size, WindowOptions options)
    : app_(&app) {
    // The window is opened at exactly the given size and not centred. If it cannot be opened the
    // process aborts.
    options.size = size;
    options.centered = false;
    auto w = app.open_window(options, std::move(build_root));
    if (!w) std::abort();
    window_ = *w;
    // Recording what is painted is what painted_in, find_painted and render_without read.
    window_->record_painted(true);
    // The id is kept so the destructor can look the window up instead of trusting a pointer the
    // test may have closed.
    window_id_ = window_->id();
}

Harness::Harness(App& app, std::function<AnyElement(Window&, App&)> render, Size size)
    : Harness(
          app,
          [render = std::move(render)](Window&, App& a) -> AnyView {
              return a.new_entity<RootFn>([&](Context<RootFn>&) { return RootFn{render}; });
          },
          size) {}

Harness::~Harness() {
    if (Window* w = app_->window(window_id_)) w->remove_window();
}

const QImage& Harness::render(std::string_view name, float scale) {
    // frame_ is kept between calls, so each render paints changes over the previous frame. If a
    // name is given, the frame is written as a PNG in frames_dir, which is created first.
    window_->render_changes_into(frame_, scale);
    if (!name.empty()) {
        const QString dir = QString::fromStdString(frames_dir());
        QDir().mkpath(dir);
        frame_.save(dir + "/" + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + ".png", "PNG");
    }
    return frame_;
}

QImage Harness::render_without(std::size_t index, float scale) {
    window_->leave_out_painted(index);
    QImage image = window_->render_to_image(scale);
    // Resets the left-out element, so later renders paint everything again.
    window_->leave_out_painted(std::nullopt);
    return image;
}

std::vector<std::string> Harness::painted_in(Bounds area) const {
    std::vector<std::string> found;
    for (const Window::Painted& p : window_->painted())
        if (area.contains(p.bounds.center())) found.push_back(p.content);
    return found;
}

std::optional<Window::Painted> Harness::find_painted(std::string_view content) const {
    for (const Window::Painted& p : window_->painted())
        if (p.content == content) return p;
    return std::nullopt;
}

Pixel Harness::pixel(Point p) const {
    const qreal dpr = frame_.devicePixelRatio();
    // Logical coordinates are scaled by the frame's device pixel ratio and truncated: (10.5, 3) at
    // ratio 2 reads pixel (21, 6).
    const QColor c = frame_.pixelColor(static_cast<int>(p.x * dpr), static_cast<int>(p.y * dpr));
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha())};
}

void Harness::send(QEvent& event) { QCoreApplication::sendEvent(window_->native_window(), &event); }

void Harness::mouse_down(Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    // held_ keeps the buttons down across calls. A press reports the button among those held; a
    // release reports it removed.
    held_ |= button;
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held_, mods);
    send(e);
}

void Harness::mouse_up(Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    held_ &= ~Qt::MouseButtons(button);
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held_, mods);
    send(e);
}

void Harness::mouse_move(Point p, Qt::MouseButtons held) {
    // Moves use the `held` passed in, not held_.
    QMouseEvent e(QEvent::MouseMove, QPointF(p.x, p.y), QPointF(p.x, p.y), Qt::NoButton, held, {});
    send(e);
}

void Harness::key(int qt_key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, qt_key, mods, text);
    send(e);
}

void Harness::type(const QString& text) {
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // ASCII letters are sent as their upper-case key code with the typed character as text, so
        // 'a' becomes key 0x41 with text "a". Other characters use their code point as the key.
        key(c < 0x80 && one.at(0).isLetter() ? one.toUpper().at(0).unicode() : int(c), {}, one);
    }
}

std::string Harness::frames_dir() {
    // An empty KIT_FRAME_DIR counts as unset.
    if (const char* d = std::getenv("KIT_FRAME_DIR"); d && *d) return d;
    return "frames";
}

bool run_until(const std::function<bool()>& done, Duration timeout) {
    QElapsedTimer timer;
    timer.start();
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    // done is checked before the clock, so a condition already true returns true even with a zero
    // timeout. Each pass waits at most 5 ms for events, so done is rechecked at least that often.
    while (!done()) {
        if (timer.elapsed() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

}  // namespace kit
