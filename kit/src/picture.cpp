// Pictures: recording with the window's own primitives, drawing in place or under a transform,
// and pictures kept across frames for elements that look the same every frame.
#include "kit/picture.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "kit/transform.h"
#include "kit/window.h"
#include "window_impl.h"

namespace kit {

namespace {

// Whole device pixels covering `logical` at `scale`; a size that is already whole in device
// pixels (up to float rounding) stays as it is.
int device_pixels(float logical, float scale) {
    return std::max(1, static_cast<int>(std::ceil(logical * scale - 1e-3f)));
}

// Paints `draw` into a transparent picture of w × h device pixels at `scale`, whose top-left
// corner is the window point `origin`.
std::shared_ptr<const QImage> record(Window::Impl& f, int w, int h, float scale, Point origin,
                                     const std::function<void()>& draw) {
    auto image = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(scale);
    image->fill(Qt::transparent);
    QPainter painter(image.get());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.translate(-origin.x, -origin.y);
    QPainter* const outer = f.painter;
    const bool painting = f.painting;
    f.painter = &painter;
    f.painting = true;
    ++f.recording;
    f.masks.push_back({origin, {float(w) / scale, float(h) / scale}});
    f.opacities.push_back(1);
    draw();
    f.opacities.pop_back();
    f.masks.pop_back();
    --f.recording;
    f.painting = painting;
    f.painter = outer;
    return image;
}

}  // namespace

float Window::paint_scale() const {
    const QPainter* p = impl_->painter;
    return p && p->device() ? static_cast<float>(p->device()->devicePixelRatioF()) : scale_factor();
}

Picture Window::record_picture(Size size, float scale, const std::function<void()>& draw) {
    Picture picture;
    picture.scale_ = scale > 0 ? scale : 1;
    const int w = device_pixels(size.width, picture.scale_);
    const int h = device_pixels(size.height, picture.scale_);
    picture.size_ = {float(w) / picture.scale_, float(h) / picture.scale_};
    picture.image_ = record(*impl_, w, h, picture.scale_, {}, draw);
    return picture;
}

void Window::paint_picture(const Picture& picture, Point origin) {
    if (picture.empty()) return;
    impl_->painter->drawImage(QPointF(origin.x, origin.y), picture.image());
}

void Window::paint_picture(const Picture& picture, const Transform& t) {
    if (picture.empty()) return;
    QPainter& p = *impl_->painter;
    const QTransform base = p.transform();
    const QPainter::RenderHints hints = p.renderHints();
    // Coverage antialiasing would clip each turned rectangle a second time: the smooth sampling
    // of the picture's transparent margin already gives the edge.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
    p.drawImage(QPointF(0, 0), picture.image());
    p.setTransform(base);
    p.setRenderHints(hints, true);
    p.setRenderHints(~hints, false);
}

void Window::paint_kept_picture(const ElementId& id, Bounds bounds,
                                const std::function<void()>& draw) {
    if (bounds.empty()) return;
    Impl& f = *impl_;
    if (!f.painting) return draw();
    const float scale = paint_scale();
    // On whole device pixels, so that the picture lands pixel for pixel.
    const float x = std::floor(bounds.left() * scale), y = std::floor(bounds.top() * scale);
    const int w = device_pixels(bounds.right() * scale - x, 1);
    const int h = device_pixels(bounds.bottom() * scale - y, 1);
    const GlobalElementId key = global_id_for(id);
    Impl::KeptPicture* kept = f.kept_pictures.find(key);
    if (!kept || kept->bounds != bounds || kept->scale != scale) {
        const Point origin{x / scale, y / scale};
        kept = &(f.kept_pictures.current[key] =
                     Impl::KeptPicture{bounds, scale, record(f, w, h, scale, origin, draw)});
    }
    f.painter->drawImage(QPointF(x / scale, y / scale), *kept->image);
}

LayoutId Cached::request_layout(Window& window, App& app) {
    return child_.request_layout(window, app);
}

void Cached::prepaint(Bounds, Window& window, App& app) {
    child_.prepaint(window, app);
}

void Cached::paint(Bounds bounds, Window& window, App& app) {
    window.paint_kept_picture(id_, bounds, [&] { child_.paint(window, app); });
}

}  // namespace kit
