// Pictures: drawing done once with the window's painting primitives and shown again frame after
// frame, in place or under a transform. `cached(id, child)` keeps an element's drawing as one.
#pragma once

#include <memory>

#include "kit/element.h"
#include "kit/geometry.h"

class QImage;

namespace kit {

// Made by Window::record_picture; cheap to copy (the pixels are shared).
class Picture {
public:
    Picture() = default;
    bool empty() const { return !image_; }
    // In logical pixels, and device pixels per logical pixel.
    Size size() const { return size_; }
    float scale() const { return scale_; }
    const QImage& image() const { return *image_; }

private:
    friend class Window;
    std::shared_ptr<const QImage> image_;
    Size size_;
    float scale_ = 1;
};

// Paints `child` into a picture the first time and then shows that picture, for as long as the
// element is drawn every frame at the same size and scale. Only for content that looks the
// same from frame to frame and listens to nothing (backgrounds): its paint step does not run
// again. The id names the picture; it takes the child's place in the layout.
class Cached final : public Element {
public:
    Cached(ElementId id, AnyElement child) : id_(std::move(id)), child_(std::move(child)) {}
    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    ElementId id_;
    AnyElement child_;
};

inline Cached cached(ElementId id, AnyElement child) {
    return Cached(std::move(id), std::move(child));
}

}  // namespace kit
