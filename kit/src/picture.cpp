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
    painter.setRenderHints(kit_render_hints);
    painter.translate(-origin.x, -origin.y);
    Scene* const scene = f.scene;
    QPainter* const outer = f.painter;
    const float outer_scale = f.scale;
    const std::size_t base_masks = f.base_masks;
    const bool painting = f.painting;
    f.scene = nullptr;
    f.painter = &painter;
    f.scale = scale;
    f.painting = true;
    ++f.recording;
    f.masks.push_back({origin, {float(w) / scale, float(h) / scale}});
    f.base_masks = f.masks.size();
    f.opacities.push_back(1);
    draw();
    f.opacities.pop_back();
    f.base_masks = base_masks;
    f.masks.pop_back();
    --f.recording;
    f.painting = painting;
    f.scale = outer_scale;
    f.painter = outer;
    f.scene = scene;
    return image;
}

}  // namespace

float Window::paint_scale() const { return impl_->scale > 0 ? impl_->scale : scale_factor(); }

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
    const QImage& image = picture.image();
    const QPointF at(origin.x, origin.y);
    impl_->add_op({origin, picture.size()}, key_of(0x91c, image.cacheKey(), origin.x, origin.y),
                  [image, at](QPainter& p) { p.drawImage(at, image); }, !impl_->on_device_pixels(at));
}

void Window::paint_picture(const Picture& picture, const Transform& t) {
    if (picture.empty()) return;
    const QTransform map(t.a, t.b, t.c, t.d, t.tx, t.ty);
    const QRectF area = map.mapRect(QRectF(QPointF(0, 0), QSizeF(picture.size().width, picture.size().height)));
    const QImage& image = picture.image();
    impl_->add_op({{float(area.x()), float(area.y())}, {float(area.width()), float(area.height())}},
                key_of(0x91d, image.cacheKey(), t.a, t.b, t.c, t.d, t.tx, t.ty), [image, map](QPainter& p) {
                    const QTransform base = p.transform();
                    const QPainter::RenderHints hints = p.renderHints();
                    // Coverage antialiasing would clip each turned rectangle a second time: the
                    // smooth sampling of the picture's transparent margin already gives the edge.
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    p.setTransform(map, true);
                    p.drawImage(QPointF(0, 0), image);
                    p.setTransform(base);
                    p.setRenderHints(hints, true);
                    p.setRenderHints(~hints, false);
                },
                true);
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
    const QPointF at(x / scale, y / scale);
    const QImage& image = *kept->image;
    f.add_op({{float(at.x()), float(at.y())}, {float(image.width() / scale), float(image.height() / scale)}},
           key_of(0x6e97, image.cacheKey(), at.x(), at.y()), [image, at](QPainter& p) { p.drawImage(at, image); });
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
