// Driving the launcher's window as a person would (the pointer, the keyboard, another window
// taking the focus) and reading it through screenshots, on the X display of $DISPLAY. The
// journey and the demo share it.
#pragma once

#include <QImage>
#include <QPoint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "x_session.h"

namespace vorn::journey {

namespace fs = std::filesystem;
using kit::x11_testing::patience;

class WindowDriver {
public:
    // Named pictures go to `pictures`; the shots taken on the way pass through `scratch`.
    WindowDriver(fs::path pictures, fs::path scratch);

    // Waits for the launcher's window ("Vorn", mapped); false when it did not show.
    bool find(std::chrono::milliseconds timeout = patience);
    // Waits for the window's first frame: a shot that is more than the black of a window not
    // yet drawn. Kept as NAME.png.
    bool first_frame(const std::string& name, std::chrono::milliseconds timeout = patience);

    // The window as it shows now; a null image when it cannot be had.
    QImage shot();
    // Shots until `ok` holds for one (kept as NAME.png) or time runs out (the last one kept as
    // NAME-not-seen.png). Each shot is shown to `each` first, in order.
    std::optional<QImage> await(const std::string& name,
                                const std::function<bool(const QImage&)>& ok,
                                std::chrono::milliseconds timeout = patience,
                                const std::function<void(const QImage&)>& each = {});
    void save(const QImage& image, const std::string& name) const;
    fs::path picture(const std::string& name) const { return pictures_ / (name + ".png"); }

    // Gives the window the focus and waits until the launcher shows it has seen that (its
    // background moves); false when it never does.
    bool activate();
    // Another window takes the focus until the launcher shows it has seen that (its background
    // stands still while it answers the pointer), then the launcher's window gets it back as with
    // activate(); false when the launcher never showed either.
    bool reactivate();
    void click(int x, int y);
    void type(const std::string& text);
    void key(const std::string& keys);

    const std::string& id() const { return id_; }

private:
    // Waits until the launcher shows that it takes its window for inactive; false when it never
    // does.
    bool await_inactive();
    void point_at(QPoint at);

    fs::path pictures_, scratch_;
    std::string id_;
};

// Whether a shot shows a drawn frame rather than an empty (black) window.
bool drawn(const QImage& window);

// Waits until the launcher shows that it takes its window for active: its background moves
// between two of `shot`s a few hundred ms apart.
bool await_background_moving(const std::function<QImage()>& shot,
                             std::chrono::milliseconds timeout = patience);

}  // namespace vorn::journey
