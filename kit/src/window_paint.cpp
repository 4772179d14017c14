// The painting primitives of a frame: masks, opacity, quads with borders and shadows, paths,
// tinted SVGs and fitted images.
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/image.h"
#include "kit/window.h"
#include "pixel_snap.h"
#include "window_impl.h"

namespace kit {

QColor to_qcolor(Hsla c) {
    const Rgba r = to_rgba(c);
    return QColor::fromRgbF(r.r, r.g, r.b, std::clamp(r.a, 0.f, 1.f));
}

namespace {

QRectF to_qrect(Bounds b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// Corner radii scaled down together when they do not fit, as CSS does.
Corners<float> fit_radii(Bounds b, Corners<float> r) {
    float f = 1;
    auto limit = [&f](float side, float a, float c) {
        if (a + c > side && a + c > 0) f = std::min(f, side / (a + c));
    };
    limit(b.size.width, r.top_left, r.top_right);
    limit(b.size.width, r.bottom_left, r.bottom_right);
    limit(b.size.height, r.top_left, r.bottom_left);
    limit(b.size.height, r.top_right, r.bottom_right);
    return {std::max(0.f, r.top_left * f), std::max(0.f, r.top_right * f), std::max(0.f, r.bottom_right * f),
            std::max(0.f, r.bottom_left * f)};
}

QPainterPath rounded_path(Bounds b, Corners<float> radii) {
    QPainterPath path;
    if (b.empty()) return path;
    const Corners<float> r = fit_radii(b, radii);
    const float x = b.left(), y = b.top(), w = b.size.width, h = b.size.height;
    if (r.top_left == 0 && r.top_right == 0 && r.bottom_right == 0 && r.bottom_left == 0) {
        path.addRect(to_qrect(b));
        return path;
    }
    path.moveTo(x + r.top_left, y);
    path.lineTo(x + w - r.top_right, y);
    path.arcTo(QRectF(x + w - 2 * r.top_right, y, 2 * r.top_right, 2 * r.top_right), 90, -90);
    path.lineTo(x + w, y + h - r.bottom_right);
    path.arcTo(QRectF(x + w - 2 * r.bottom_right, y + h - 2 * r.bottom_right, 2 * r.bottom_right, 2 * r.bottom_right), 0, -90);
    path.lineTo(x + r.bottom_left, y + h);
    path.arcTo(QRectF(x, y + h - 2 * r.bottom_left, 2 * r.bottom_left, 2 * r.bottom_left), 270, -90);
    path.lineTo(x, y + r.top_left);
    path.arcTo(QRectF(x, y, 2 * r.top_left, 2 * r.top_left), 180, -90);
    path.closeSubpath();
    return path;
}

Bounds inflate(Bounds b, float by) {
    return {{b.origin.x - by, b.origin.y - by}, {b.size.width + 2 * by, b.size.height + 2 * by}};
}

Corners<float> grow_radii(Corners<float> r, float by) {
    auto g = [by](float v) { return v > 0 ? std::max(0.f, v + by) : 0.f; };
    return {g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
}

QBrush background_brush(Bounds b, const Background& bg) {
    if (bg.kind == Background::Kind::Solid) return QBrush(to_qcolor(bg.color));
    // CSS gradient line: through the centre at the angle, long enough to reach the corners.
    const float rad = bg.gradient.angle * static_cast<float>(M_PI) / 180.f;
    const float dx = std::sin(rad), dy = -std::cos(rad);
    const float len = std::abs(b.size.width * dx) + std::abs(b.size.height * dy);
    const Point c = b.center();
    QLinearGradient g(QPointF(c.x - dx * len / 2, c.y - dy * len / 2), QPointF(c.x + dx * len / 2, c.y + dy * len / 2));
    g.setColorAt(std::clamp(bg.gradient.from.position, 0.f, 1.f), to_qcolor(bg.gradient.from.color));
    g.setColorAt(std::clamp(bg.gradient.to.position, 0.f, 1.f), to_qcolor(bg.gradient.to.color));
    return QBrush(g);
}

QPainterPath to_qpath(const Path& path) {
    QPainterPath q;
    q.setFillRule(Qt::WindingFill);
    for (const Path::Command& c : path.commands()) {
        switch (c.verb) {
            case Path::Verb::Move: q.moveTo(c.point.x, c.point.y); break;
            case Path::Verb::Line: q.lineTo(c.point.x, c.point.y); break;
            case Path::Verb::Close: q.closeSubpath(); break;
        }
    }
    return q;
}

}  // namespace

QPainter& Window::painter() { return *impl_->painter; }

void Window::with_content_mask(Bounds mask, const std::function<void()>& fn) {
    Impl& f = *impl_;
    const Bounds m = mask.intersect(f.masks.back());
    f.masks.push_back(m);
    if (f.painting) {
        f.painter->save();
        f.painter->setClipRect(to_qrect(m), Qt::IntersectClip);
    }
    fn();
    if (f.painting) f.painter->restore();
    f.masks.pop_back();
}

void Window::with_content_mask(Bounds mask, Corners<float> radii, const std::function<void()>& fn) {
    Impl& f = *impl_;
    const bool is_rounded = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 ||
                            radii.bottom_left > 0;
    const Bounds visible = mask.intersect(f.masks.back());
    if (!f.painting || !is_rounded || visible.empty()) return with_content_mask(mask, fn);

    // Qt clips to a path without antialiasing: paint into a layer the size of the visible part,
    // cut away what lies outside the rounded shape there, then draw the layer.
    QPainter& outer = *f.painter;
    const qreal dpr = outer.device()->devicePixelRatioF();
    const double x0 = std::floor(visible.left() * dpr), y0 = std::floor(visible.top() * dpr);
    const int w = std::max(1, static_cast<int>(std::ceil(visible.right() * dpr) - x0));
    const int h = std::max(1, static_cast<int>(std::ceil(visible.bottom() * dpr) - y0));
    const QPointF at(x0 / dpr, y0 / dpr);
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(outer.renderHints());
        lp.translate(-at);
        lp.setOpacity(f.opacities.back());
        f.masks.push_back(visible);
        f.painter = &lp;
        fn();
        f.painter = &outer;
        f.masks.pop_back();
        QPainterPath outside;
        outside.addRect(QRectF(at, QSizeF(w / dpr, h / dpr)).adjusted(-1, -1, 1, 1));
        outside.addPath(rounded_path(mask, radii));
        outside.setFillRule(Qt::OddEvenFill);
        lp.setOpacity(1);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        lp.fillPath(outside, Qt::black);
    }
    // The content took the opacity while it was painted.
    const qreal opacity = outer.opacity();
    outer.setOpacity(1);
    outer.drawImage(at, layer);
    outer.setOpacity(opacity);
}

std::optional<Bounds> Window::content_mask() const { return impl_->masks.back(); }

void Window::with_opacity(float opacity, const std::function<void()>& fn) {
    Impl& f = *impl_;
    if (opacity >= 1) {
        fn();
        return;
    }
    f.opacities.push_back(f.opacities.back() * std::clamp(opacity, 0.f, 1.f));
    if (f.painting) f.painter->setOpacity(f.opacities.back());
    fn();
    f.opacities.pop_back();
    if (f.painting) f.painter->setOpacity(f.opacities.back());
}

float Window::element_opacity() const { return impl_->opacities.back(); }

void Window::paint_shadows(Bounds bounds, Corners<float> radii, std::span<const BoxShadow> shadows) {
    QPainter& p = *impl_->painter;
    const QPainterPath element = rounded_path(bounds, radii);
    // The first shadow is on top.
    for (auto it = shadows.rbegin(); it != shadows.rend(); ++it) {
        const BoxShadow& s = *it;
        const float alpha = std::clamp(s.color.a, 0.f, 1.f);
        if (alpha <= 0) continue;
        Bounds shape = inflate(bounds, s.spread_radius);
        shape.origin = shape.origin + s.offset;
        const Corners<float> shape_radii = grow_radii(radii, s.spread_radius);
        if (s.blur_radius <= 0) {
            if (!shape.empty()) p.fillPath(rounded_path(shape, shape_radii).subtracted(element), to_qcolor(s.color));
            continue;
        }
        // Gaussian blur approximated by nested outlines: each band gets the coverage the blurred
        // edge has at its middle, composited from outside in.
        const float blur = s.blur_radius, sigma = blur / 2;
        const int bands = std::clamp(static_cast<int>(std::lround(blur)), 2, 16);
        const float step = 2 * blur / static_cast<float>(bands);
        float covered = 0;
        for (int k = 0; k < bands; ++k) {
            const float edge = blur - static_cast<float>(k) * step;
            const float mid = edge - step / 2;
            const float target = alpha * 0.5f * std::erfc(mid / (sigma * static_cast<float>(M_SQRT2)));
            const float layer = covered >= 1 ? 0 : 1 - (1 - target) / (1 - covered);
            covered = target;
            const Bounds band = inflate(shape, edge);
            if (band.empty() || layer <= 0) continue;
            QPainterPath path = rounded_path(band, grow_radii(shape_radii, edge)).subtracted(element);
            p.fillPath(path, to_qcolor(s.color.with_alpha(layer)));
        }
    }
}

namespace {

void draw_quad(QPainter& p, Bounds bounds, Corners<float> radii, const std::optional<Background>& background,
               Edges<float> border, Hsla border_color) {
    const QPainterPath outer = rounded_path(bounds, radii);
    if (background) p.fillPath(outer, background_brush(bounds, *background));
    const bool has_border = border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0;
    if (has_border && border_color.a > 0) {
        const Bounds inner_bounds{{bounds.left() + border.left, bounds.top() + border.top},
                                  {std::max(0.f, bounds.size.width - border.left - border.right),
                                   std::max(0.f, bounds.size.height - border.top - border.bottom)}};
        const Corners<float> r = fit_radii(bounds, radii);
        const Corners<float> inner_radii{std::max(0.f, r.top_left - std::max(border.left, border.top)),
                                         std::max(0.f, r.top_right - std::max(border.right, border.top)),
                                         std::max(0.f, r.bottom_right - std::max(border.right, border.bottom)),
                                         std::max(0.f, r.bottom_left - std::max(border.left, border.bottom))};
        QPainterPath ring = outer;
        ring.addPath(rounded_path(inner_bounds, inner_radii));
        ring.setFillRule(Qt::OddEvenFill);
        p.fillPath(ring, to_qcolor(border_color));
    }
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0x100000001b3ull; }
std::uint64_t mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(h, static_cast<std::uint64_t>(bits));
}
std::uint64_t mix(std::uint64_t h, Hsla c) { return mix(mix(mix(mix(h, c.h), c.s), c.l), c.a); }

}  // namespace

void Window::paint_quad(Bounds bounds, Corners<float> radii, const std::optional<Background>& background,
                        Edges<float> border, Hsla border_color) {
    if (bounds.empty()) return;
    QPainter& p = *impl_->painter;
    const bool rounded = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 || radii.bottom_left > 0;
    const bool has_border = (border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0) && border_color.a > 0;
    if (!rounded && !has_border) {
        if (background && background->kind == Background::Kind::Solid) {
            p.fillRect(to_qrect(bounds), to_qcolor(background->color));
            return;
        }
    }
    // Antialiased paths cost far more than a blit, and most quads look the same every frame:
    // draw each once into an image and reuse it while it is shown.
    const qreal dpr = p.device()->devicePixelRatioF();
    const double x = std::floor(bounds.left() * dpr), y = std::floor(bounds.top() * dpr);
    const float fx = static_cast<float>(bounds.left() * dpr - x), fy = static_cast<float>(bounds.top() * dpr - y);
    const int w = static_cast<int>(std::ceil(fx + bounds.size.width * dpr));
    const int h = static_cast<int>(std::ceil(fy + bounds.size.height * dpr));
    std::uint64_t key = mix(mix(mix(mix(1, std::round(fx * 8) / 8), std::round(fy * 8) / 8), bounds.size.width), bounds.size.height);
    key = mix(mix(mix(mix(key, radii.top_left), radii.top_right), radii.bottom_right), radii.bottom_left);
    key = mix(mix(mix(mix(key, border.top), border.right), border.bottom), border.left);
    key = mix(mix(key, border_color), static_cast<float>(dpr));
    if (background) {
        key = mix(key, static_cast<std::uint64_t>(background->kind) + 7);
        key = mix(key, background->color);
        key = mix(mix(key, background->gradient.angle), background->gradient.from.color);
        key = mix(mix(mix(key, background->gradient.to.color), background->gradient.from.position), background->gradient.to.position);
    }
    QImage* raster = impl_->quad_rasters.find(key);
    if (!raster) {
        QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(dpr, dpr);
            draw_quad(ip, {{fx / static_cast<float>(dpr), fy / static_cast<float>(dpr)}, bounds.size}, radii, background,
                      border, border_color);
        }
        img.setDevicePixelRatio(dpr);
        raster = &(impl_->quad_rasters.current[key] = std::move(img));
    }
    p.drawImage(QPointF(x / dpr, y / dpr), *raster);
}

void Window::paint_path(const Path& path, Hsla color) {
    if (path.empty()) return;
    impl_->painter->fillPath(to_qpath(path), to_qcolor(color));
}

void Window::paint_stroke(const Path& path, const StrokeStyle& stroke, Hsla color) {
    if (path.empty()) return;
    QPen pen(to_qcolor(color));
    pen.setWidthF(stroke.width);
    pen.setCapStyle(stroke.cap == LineCap::Round ? Qt::RoundCap : stroke.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(stroke.join == LineJoin::Round ? Qt::RoundJoin : stroke.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    pen.setMiterLimit(stroke.miter_limit);
    QPainter& p = *impl_->painter;
    if (stroke.snap_to_pixels) {
        if (auto snapped = snap_to_device_pixels(path, stroke, p.deviceTransform())) {
            // The outline filled: a line one device pixel wide would otherwise take the
            // painter's thin-line shortcut, which leaves its corners short.
            pen.setWidthF(snapped->width);
            p.fillPath(QPainterPathStroker(pen).createStroke(snapped->path), pen.color());
            return;
        }
    }
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(to_qpath(path));
    p.restore();
}

void Window::paint_svg(Bounds bounds, std::string_view asset_path, Hsla color, float rotation_radians) {
    if (bounds.empty() || color.a <= 0) return;
    Impl& f = *impl_;
    const std::uint64_t path_key = std::hash<std::string_view>{}(asset_path);
    std::shared_ptr<QSvgRenderer>* renderer = f.svgs.find(path_key);
    if (!renderer) {
        std::shared_ptr<QSvgRenderer> r;
        if (auto bytes = app_->asset(asset_path)) {
            r = std::make_shared<QSvgRenderer>(
                QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
            if (!r->isValid()) r.reset();
        }
        renderer = &(f.svgs.current[path_key] = std::move(r));
    }
    if (!*renderer) return;

    const qreal dpr = f.painter->device()->devicePixelRatioF();
    const int w = std::max(1, static_cast<int>(std::lround(bounds.size.width * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(bounds.size.height * dpr)));
    const QColor tint = to_qcolor(color);
    const std::uint64_t raster_key =
        path_key ^ (static_cast<std::uint64_t>(w) << 40) ^ (static_cast<std::uint64_t>(h) << 20) ^
        (static_cast<std::uint64_t>(tint.rgba()) * 0x9e3779b97f4a7c15ull);
    QImage* raster = f.svg_rasters.find(raster_key);
    if (!raster) {
        // The drawing gives only the shape; its own colours are replaced by the tint.
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            (*renderer)->render(&ip, QRectF(0, 0, w, h));
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(img.rect(), tint);
        }
        img.setDevicePixelRatio(dpr);
        raster = &(f.svg_rasters.current[raster_key] = std::move(img));
    }
    QPainter& p = *f.painter;
    if (rotation_radians == 0) {
        p.drawImage(QPointF(bounds.left(), bounds.top()), *raster);
        return;
    }
    p.save();
    const Point c = bounds.center();
    p.translate(c.x, c.y);
    p.rotate(rotation_radians * 180.0 / M_PI);
    p.translate(-c.x, -c.y);
    p.drawImage(QPointF(bounds.left(), bounds.top()), *raster);
    p.restore();
}

void Window::paint_image(Bounds bounds, const std::shared_ptr<const Image>& image, ObjectFit fit) {
    if (bounds.empty() || !image || !image->is_valid()) return;
    Impl& f = *impl_;
    const QImage& source = image->decoded();
    const qreal dpr = f.painter->device()->devicePixelRatioF();
    const float sw = static_cast<float>(source.width()), sh = static_cast<float>(source.height());

    // Where the picture lands, in logical pixels, and which part of it.
    QRectF src(0, 0, sw, sh);
    Bounds dst = bounds;
    if (fit == ObjectFit::Contain) {
        const float scale = std::min(bounds.size.width / sw, bounds.size.height / sh);
        dst.size = {sw * scale, sh * scale};
        dst.origin = {bounds.left() + (bounds.size.width - dst.size.width) / 2,
                      bounds.top() + (bounds.size.height - dst.size.height) / 2};
    } else if (fit == ObjectFit::Cover) {
        const float scale = std::max(bounds.size.width / sw, bounds.size.height / sh);
        const float cw = bounds.size.width / scale, ch = bounds.size.height / scale;
        src = QRectF((sw - cw) / 2, (sh - ch) / 2, cw, ch);
    }
    const int w = std::max(1, static_cast<int>(std::lround(dst.size.width * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(dst.size.height * dpr)));
    // Scaling a large picture costs more than a frame: keep the scaled copy while it is shown.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(image.get()) * 0x9e3779b97f4a7c15ull ^
                              (static_cast<std::uint64_t>(w) << 32) ^ (static_cast<std::uint64_t>(h) << 8) ^
                              static_cast<std::uint64_t>(fit);
    Impl::ScaledImage* scaled = f.scaled_images.find(key);
    if (!scaled || scaled->source != image) {
        QImage img = source.copy(src.toAlignedRect())
                         .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        scaled = &(f.scaled_images.current[key] = Impl::ScaledImage{image, std::move(img)});
    }
    f.painter->drawImage(QPointF(dst.left(), dst.top()), scaled->image);
}

}  // namespace kit
