// Renders a view headless, one frame at a time, and answers where elements landed and what
// colour a pixel has. Each frame is also written as a PNG for a person to look at.
#pragma once

#include <QEvent>
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace kit {

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Whether two pixels differ by at most `tolerance` in every channel.
bool near(Pixel a, Pixel b, int tolerance = 2);

class Harness {
public:
    // Opens a window of `size` showing the view that `build_root` makes.
    Harness(App& app, std::function<AnyView(Window&, App&)> build_root, Size size = {960, 600},
            WindowOptions options = {});
    // A root given as a render function.
    Harness(App& app, std::function<AnyElement(Window&, App&)> render, Size size = {960, 600});
    // Closes the window, unless the test closed it already. Destroy it before the app.
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Window& window() { return *window_; }
    // Draws a frame the way the window draws onto the screen (over the last frame, painting
    // again only where it changed) and writes it as <frames dir>/<name>.png when a name is given.
    const QImage& render(std::string_view name = {}, float scale = 0);
    // A new frame painted whole, as it is, or without the text or icon at `index` of
    // window().painted(), laid out as always; the two differ only in that one's own pixels.
    QImage render_whole(float scale = 0) { return window_->render_to_image(scale); }
    QImage render_without(std::size_t index, float scale = 0);
    std::optional<Bounds> bounds(const ElementId& id) const { return window_->element_bounds(id); }
    // The texts and icon paths of the last frame whose boxes' centres lie in `area`, in paint
    // order.
    std::vector<std::string> painted_in(Bounds area) const;
    // The first text or icon of the last frame whose content is exactly `content`.
    std::optional<Window::Painted> find_painted(std::string_view content) const;
    // Colour at a point in logical pixels, from the last frame, un-premultiplied.
    Pixel pixel(Point p) const;
    // Synthetic platform events, delivered to the window the way Qt delivers them.
    void mouse_down(Point p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    void mouse_up(Point p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    void mouse_move(Point p, Qt::MouseButtons held = {});
    void click(Point p) { mouse_down(p); mouse_up(p); }
    // A key press; `text` is what the key types, if anything.
    void key(int qt_key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
    // Each character as a key that types it.
    void type(const QString& text);
    void send(QEvent& event);

    // The folder frames are written to: $KIT_FRAME_DIR, else ./frames.
    static std::string frames_dir();

private:
    App* app_;
    Window* window_ = nullptr;
    WindowId window_id_ = 0;
    QImage frame_;
    Qt::MouseButtons held_;
};

// Runs the event loop until `done` holds or `timeout` passes; returns whether it held.
bool run_until(const std::function<bool()>& done, Duration timeout = std::chrono::seconds(5));

}  // namespace kit
