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

// Turns the window's paint calls into draw operations for the frame's scene. Each public paint
// method builds a key from everything that changes its pixels and a closure that draws with
// QPainter, then hands both to Impl::add_op. add_op culls the operation against the top of the
// mask and opacity stacks, works out its clip and the whole pixels it covers, and either appends
// it to the current scene or, when there is none, paints it at once. with_content_mask and
// with_opacity push onto those stacks around a callback, so the stacks must hold at least one
// entry whenever painting runs. Costly results (quad rasters by shape and sub-pixel offset, SVG
// renderers, tinted SVG rasters, scaled images) live in Impl's FrameKept maps, so a frame that
// repeats the last one reuses them.
QColor to_qcolor(Hsla c) {
    // Only alpha is clamped; the colour channels reach QColor as to_rgba returns them.
    const Rgba r = to_rgba(c);
    return QColor::fromRgbF(r.r, r.g, r.b, std::clamp(r.a, 0.f, 1.f));
}

namespace {

QRectF to_qrect(Bounds b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// Corner radii scaled down together when they do not fit, as CSS does.
Corners<float> fit_radii(Bounds b, Corners<float> r) {
    // One factor shrinks all four radii, taken from the tightest side. For example, width 100 with
    // top radii 60 and 60 sums to 120, so f = 100/120 and both become 50. The `a + c > 0` test
    // keeps a zero sum from being divided by.
    float f = 1;
    auto limit = [&f](float side, float a, float c) {
        if (a + c > side && a + c > 0) f = std::min(f, side / (a + c));
    };
    limit(b.size.width, r.top_left, r.top_right);
    limit(b.size.width, r.bottom_left, r.bottom_right);
    limit(b.size.height, r.top_left, r.bottom_left);
    limit(b.size.height, r.top_right, r.bottom_right);
    // Negative radii are clamped to zero only after scaling, so they never change f.
    return {std::max(0.f, r.top_left * f), std::max(0.f, r.top_right * f), std::max(0.f, r.bottom_right * f),
            std::max(0.f, r.bottom_left * f)};
}

QPainterPath rounded_path(Bounds b, Corners<float> radii) {
    QPainterPath path;
    // An empty path makes callers fill nothing and subtract nothing.
    if (b.empty()) return path;
    const Corners<float> r = fit_radii(b, radii);
    const float x = b.left(), y = b.top(), w = b.size.width, h = b.size.height;
    // With all radii zero the path is a plain rectangle, and no zero-sized arcs are added.
    if (r.top_left == 0 && r.top_right == 0 && r.bottom_right == 0 && r.bottom_left == 0) {
        path.addRect(to_qrect(b));
        return path;
    }
    // The outline runs clockwise from the end of the top-left corner. Qt measures arc angles
    // counter-clockwise from three o'clock, so each -90 sweep turns clockwise. For example, the
    // top-right arc goes from 90 (top) to 0 (right).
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

// A negative `by` shrinks the bounds: 10×10 inflated by -2 becomes 6×6, moved in by 2 on each
// side.
Bounds inflate(Bounds b, float by) {
    return {{b.origin.x - by, b.origin.y - by}, {b.size.width + 2 * by, b.size.height + 2 * by}};
}

Corners<float> grow_radii(Corners<float> r, float by) {
    // Only rounded corners grow with the spread, so a square corner stays square. A negative
    // spread shrinks a radius down to zero at most.
    auto g = [by](float v) { return v > 0 ? std::max(0.f, v + by) : 0.f; };
    return {g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
}

QBrush background_brush(Bounds b, const Background& bg) {
    if (bg.kind == Background::Kind::Solid) return QBrush(to_qcolor(bg.color));
    // CSS gradient line: through the centre at the angle, long enough to reach the corners.
    const float rad = bg.gradient.angle * static_cast<float>(M_PI) / 180.f;
    // At angle 0, dx = 0 and dy = -1, so the line runs from the bottom centre up to the top
    // centre. At 90 it runs left to right. The length projects the box onto the direction: 45° on
    // 100×100 gives about 141, the diagonal.
    const float dx = std::sin(rad), dy = -std::cos(rad);
    const float len = std::abs(b.size.width * dx) + std::abs(b.size.height * dy);
    const Point c = b.center();
    QLinearGradient g(QPointF(c.x - dx * len / 2, c.y - dy * len / 2), QPointF(c.x + dx * len / 2, c.y + dy * len / 2));
    // Only two stops are used. Their positions are clamped into QGradient's 0 to 1 range.
    g.setColorAt(std::clamp(bg.gradient.from.position, 0.f, 1.f), to_qcolor(bg.gradient.from.color));
    g.setColorAt(std::clamp(bg.gradient.to.position, 0.f, 1.f), to_qcolor(bg.gradient.to.color));
    return QBrush(g);
}

QPainterPath to_qpath(const Path& path) {
    QPainterPath q;
    // Nonzero winding: where subpaths overlap, the area stays filled unless their directions
    // cancel, unlike odd-even.
    q.setFillRule(Qt::WindingFill);
    // Only Move, Line and Close exist as verbs here, so each command maps to one QPainterPath
    // call.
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


namespace {

// Gives the smallest integer rectangle that contains the bounds. For example, left 1.5 and right
// 3.2 become 1 and 4, width 3.
QRect round_out(Bounds b) {
    const int l = static_cast<int>(std::floor(b.left())), t = static_cast<int>(std::floor(b.top()));
    const int r = static_cast<int>(std::ceil(b.right())), btm = static_cast<int>(std::ceil(b.bottom()));
    return {l, t, r - l, btm - t};
}

Bounds from_qrect(const QRectF& r) {
    return {{static_cast<float>(r.x()), static_cast<float>(r.y())},
            {static_cast<float>(r.width()), static_cast<float>(r.height())}};
}

// These helpers fold each field, in a fixed order, into the running key h.
std::uint64_t key_of_bounds(std::uint64_t h, Bounds b) {
    return key_of(h, b.left(), b.top(), b.size.width, b.size.height);
}
std::uint64_t key_of_colour(std::uint64_t h, Hsla c) { return key_of(h, c.h, c.s, c.l, c.a); }
std::uint64_t key_of_radii(std::uint64_t h, Corners<float> r) {
    return key_of(h, r.top_left, r.top_right, r.bottom_right, r.bottom_left);
}

}  // namespace

void Window::Impl::add_op(Bounds area, std::uint64_t key, std::function<void(QPainter&)> draw, bool whole,
                          Bounds opaque) {
    // Only the tops of the two stacks matter. Zero opacity, an empty area or an empty mask drops
    // the operation outright.
    const float opacity = opacities.back();
    const Bounds mask = masks.back();
    if (opacity <= 0 || area.empty() || mask.empty()) return;
    // Antialiased edges and smooth sampling reach up to a pixel beyond a shape, and a clip on
    // a fraction of a pixel may take the whole pixel.
    const QRect visible = round_out(inflate(area, 1)) & round_out(inflate(mask, 1));
    if (visible.isEmpty()) return;
    std::optional<QRectF> clip;
    // The mask enters the key, so the same drawing under a different clip is a different
    // operation.
    if (masks.size() > base_masks) {
        clip = to_qrect(mask);
        key = key_of_bounds(key, mask);
    }
    // Only whole pixels inside the mask are covered.
    QRect covers;
    // Near edges round up and far edges round down, and the -1 is needed because QRect(QPoint,
    // QPoint) is inclusive. For example, opaque 0.5 to 10.5 covers pixels 1 to 9. With no opaque
    // region, or below full opacity, covers stays a null QRect.
    if (opacity >= 1 && !opaque.empty()) {
        const Bounds c = opaque.intersect(mask);
        const int l = static_cast<int>(std::ceil(c.left())), t = static_cast<int>(std::ceil(c.top()));
        covers = QRect(QPoint(l, t), QPoint(static_cast<int>(std::floor(c.right())) - 1,
                                            static_cast<int>(std::floor(c.bottom())) - 1));
    }
    // Opacity is part of the key, so the same drawing faded differently is told apart.
    DrawOp op{visible, key_of(key, opacity), clip, opacity, whole, covers, std::move(draw)};
    // With no scene (pictures), the operation is wrapped in a one-operation scene and painted
    // through `painter`, which must then be set.
    if (scene) {
        scene->push_back(std::move(op));
        return;
    }
    Scene now;
    now.push_back(std::move(op));
    paint_scene(*painter, now);
}

void Window::with_content_mask(Bounds mask, const std::function<void()>& fn) {
    Impl& f = *impl_;
    // The new mask is intersected with the enclosing one, so nesting can only narrow it.
    f.masks.push_back(mask.intersect(f.masks.back()));
    fn();
    f.masks.pop_back();
}

void Window::with_content_mask(Bounds mask, Corners<float> radii, const std::function<void()>& fn) {
    Impl& f = *impl_;
    const bool is_rounded = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 ||
                            radii.bottom_left > 0;
    const Bounds visible = mask.intersect(f.masks.back());
    // Outside painting, with square corners, or with nothing visible, a rectangular mask is
    // enough.
    if (!f.painting || !is_rounded || visible.empty()) return with_content_mask(mask, fn);

    // Qt clips to a path without antialiasing: the content is painted into a layer the size of
    // the visible part, what lies outside the rounded shape is cut away there, and the layer is
    // drawn. The content takes its opacity as it is painted into the layer.
    const qreal dpr = f.scale;
    // The layer starts on a whole device pixel, so its pixels line up with the device's. For
    // example, left 10.3 and right 30.7 at dpr 2 give x0 = 20 (at.x = 10), and w = ceil(61.4) - 20
    // = 42.
    const double x0 = std::floor(visible.left() * dpr), y0 = std::floor(visible.top() * dpr);
    const int w = std::max(1, static_cast<int>(std::ceil(visible.right() * dpr) - x0));
    const int h = std::max(1, static_cast<int>(std::ceil(visible.bottom() * dpr) - y0));
    const QPointF at(x0 / dpr, y0 / dpr);
    Scene content;
    // The outer scene and base depth are saved, and drawing is sent into `content`. The visible
    // rectangle becomes a base mask, so inner operations are not clipped to it (the layer's own
    // edges do that). Everything is restored in reverse order; `f.scene` may be null (pictures)
    // and is put back as it was.
    Scene* const outer_scene = f.scene;
    const std::size_t outer_base = f.base_masks;
    f.scene = &content;
    f.masks.push_back(visible);
    f.base_masks = f.masks.size();
    fn();
    f.base_masks = outer_base;
    f.masks.pop_back();
    f.scene = outer_scene;
    // Nothing was drawn inside, so no layer is made.
    if (content.empty()) return;

    // Odd-even over a rectangle slightly larger than the layer plus the rounded shape leaves
    // exactly the part outside the shape filled.
    QPainterPath outside;
    outside.addRect(QRectF(at, QSizeF(w / dpr, h / dpr)).adjusted(-1, -1, 1, 1));
    outside.addPath(rounded_path(mask, radii));
    outside.setFillRule(Qt::OddEvenFill);
    // The key covers the layer's place, size, scale, mask and radii, and every inner operation's
    // key, so any change inside gives a new layer operation.
    std::uint64_t key = key_of(0x1a7e2, at.x(), at.y(), w, h, dpr);
    key = key_of_radii(key_of_bounds(key, mask), radii);
    for (const DrawOp& op : content) key = key_mix(key, op.key);
    // Inner operations already took the current opacity when they were recorded. Pushing 1 keeps
    // add_op from applying it a second time to the layer.
    f.opacities.push_back(1);
    f.add_op(visible, key, [content = std::move(content), at, w, h, dpr, outside](QPainter& outer) {
        QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHints(kit_render_hints);
            // Translating by -at maps logical coordinates onto the layer, whose origin is at `at`.
            lp.translate(-at);
            paint_scene(lp, content);
            // DestinationOut with opaque black erases the layer wherever `outside` is filled,
            // leaving only the rounded shape.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            lp.fillPath(outside, Qt::black);
        }
        outer.drawImage(at, layer);
    });
    f.opacities.pop_back();
}

// The stack's top is returned, so the result always holds a value here.
std::optional<Bounds> Window::content_mask() const { return impl_->masks.back(); }

void Window::with_opacity(float opacity, const std::function<void()>& fn) {
    Impl& f = *impl_;
    // Full opacity pushes nothing. Otherwise opacities multiply: 0.5 inside 0.5 gives 0.25, and a
    // negative value becomes 0, which add_op then drops.
    if (opacity >= 1) {
        fn();
        return;
    }
    f.opacities.push_back(f.opacities.back() * std::clamp(opacity, 0.f, 1.f));
    fn();
    f.opacities.pop_back();
}

float Window::element_opacity() const { return impl_->opacities.back(); }

void Window::paint_shadows(Bounds bounds, Corners<float> radii, std::span<const BoxShadow> shadows) {
    // Every shadow is subtracted from this shape, so shadows only paint outside the element. All
    // of them go into one operation.
    const QPainterPath element = rounded_path(bounds, radii);
    std::vector<std::pair<QPainterPath, QColor>> fills;
    QRectF extent;
    std::uint64_t key = key_of_radii(key_of_bounds(0x5ad0, bounds), radii);
    const auto fill = [&](QPainterPath path, Hsla colour) {
        extent |= path.boundingRect();
        fills.emplace_back(std::move(path), to_qcolor(colour));
    };
    // The first shadow is on top.
    for (auto it = shadows.rbegin(); it != shadows.rend(); ++it) {
        const BoxShadow& s = *it;
        // The key takes every shadow, even a transparent one that paints nothing.
        key = key_of(key_of_colour(key, s.color), s.offset.x, s.offset.y, s.blur_radius, s.spread_radius);
        const float alpha = std::clamp(s.color.a, 0.f, 1.f);
        if (alpha <= 0) continue;
        // The spread grows the box, then the offset moves it.
        Bounds shape = inflate(bounds, s.spread_radius);
        shape.origin = shape.origin + s.offset;
        const Corners<float> shape_radii = grow_radii(radii, s.spread_radius);
        // A shadow without blur is one hard-edged fill.
        if (s.blur_radius <= 0) {
            if (!shape.empty()) fill(rounded_path(shape, shape_radii).subtracted(element), s.color);
            continue;
        }
        // Gaussian blur approximated by nested outlines: each band gets the coverage the blurred
        // edge has at its middle, composited from outside in.
        const float blur = s.blur_radius, sigma = blur / 2;
        // The bands span from `blur` outside the shape's edge to `blur` inside it. For example,
        // blur 4 gives 4 bands 2 apart, with middles at 3, 1, -1 and -3.
        const int bands = std::clamp(static_cast<int>(std::lround(blur)), 2, 16);
        const float step = 2 * blur / static_cast<float>(bands);
        float covered = 0;
        for (int k = 0; k < bands; ++k) {
            const float edge = blur - static_cast<float>(k) * step;
            const float mid = edge - step / 2;
            const float target = alpha * 0.5f * std::erfc(mid / (sigma * static_cast<float>(M_SQRT2)));
            // The alpha is chosen so that painting over earlier bands raises coverage from
            // `covered` to `target`, since covered + layer·(1 - covered) = target. For example, at
            // blur 4 and alpha 1, the first band is about 0.067 and the second takes 0.26 to reach
            // about 0.31.
            const float layer = covered >= 1 ? 0 : 1 - (1 - target) / (1 - covered);
            covered = target;
            const Bounds band = inflate(shape, edge);
            if (band.empty() || layer <= 0) continue;
            // The band colour's alpha is replaced by `layer`, which already includes the shadow's
            // own alpha through `target`.
            fill(rounded_path(band, grow_radii(shape_radii, edge)).subtracted(element), s.color.with_alpha(layer));
        }
    }
    // Without any visible fill there is no operation. Its area is the union of the fills' bounding
    // boxes.
    if (fills.empty()) return;
    impl_->add_op(from_qrect(extent), key, [fills = std::move(fills)](QPainter& p) {
        for (const auto& [path, colour] : fills) p.fillPath(path, colour);
    });
}

namespace {

void draw_quad(QPainter& p, Bounds bounds, Corners<float> radii, const std::optional<Background>& background,
               Edges<float> border, Hsla border_color) {
    const QPainterPath outer = rounded_path(bounds, radii);
    // The background fills the whole outer shape, under the border as well.
    if (background) p.fillPath(outer, background_brush(bounds, *background));
    const bool has_border = border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0;
    if (has_border && border_color.a > 0) {
        const Bounds inner_bounds{{bounds.left() + border.left, bounds.top() + border.top},
                                  {std::max(0.f, bounds.size.width - border.left - border.right),
                                   std::max(0.f, bounds.size.height - border.top - border.bottom)}};
        const Corners<float> r = fit_radii(bounds, radii);
        // Each inner radius is the fitted outer radius less the wider of the two borders meeting
        // there. For example, radius 8 with left 2 and top 3 gives 5.
        const Corners<float> inner_radii{std::max(0.f, r.top_left - std::max(border.left, border.top)),
                                         std::max(0.f, r.top_right - std::max(border.right, border.top)),
                                         std::max(0.f, r.bottom_right - std::max(border.right, border.bottom)),
                                         std::max(0.f, r.bottom_left - std::max(border.left, border.bottom))};
        // Odd-even over the outer and inner outlines fills only the ring between them.
        QPainterPath ring = outer;
        ring.addPath(rounded_path(inner_bounds, inner_radii));
        ring.setFillRule(Qt::OddEvenFill);
        p.fillPath(ring, to_qcolor(border_color));
    }
}

}  // namespace

void Window::paint_quad(Bounds bounds, Corners<float> radii, const std::optional<Background>& background,
                        Edges<float> border, Hsla border_color) {
    if (bounds.empty()) return;
    Impl& f = *impl_;
    const bool rounded = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 || radii.bottom_left > 0;
    const bool has_border = (border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0) && border_color.a > 0;
    // A square, borderless, solid quad is a plain fillRect. It covers its bounds only when its
    // colour is fully opaque. Gradients fall through to the raster path.
    if (!rounded && !has_border) {
        if (background && background->kind == Background::Kind::Solid) {
            const QRectF rect = to_qrect(bounds);
            const QColor colour = to_qcolor(background->color);
            f.add_op(bounds, key_of_colour(key_of_bounds(0xf111, bounds), background->color),
                     [rect, colour](QPainter& p) { p.fillRect(rect, colour); }, false,
                     colour.alpha() == 255 ? bounds : Bounds{});
            return;
        }
    }
    // A picture being recorded is drawn once and kept: a quad goes straight into it.
    if (f.recording) {
        f.add_op(bounds, key_of_radii(key_of_bounds(0x9a0, bounds), radii),
                 [bounds, radii, background, border, border_color](QPainter& p) {
                     draw_quad(p, bounds, radii, background, border, border_color);
                 });
        return;
    }
    // Antialiased paths cost far more than a blit, and most quads look the same every frame:
    // each is drawn once into an image and reused while it is shown. One drawn on a new
    // fraction of a pixel (the eighth nearest) is kept beside the others, so that a quad that
    // moves smoothly is drawn at most once for each.
    const qreal dpr = f.scale;
    // x and y are the device pixel the quad starts in, and fx and fy are how far into it. For
    // example, left 10.3 at dpr 2 gives x = 20 and fx = 0.6, and width 5 then needs w = ceil(10.6)
    // = 11.
    const double x = std::floor(bounds.left() * dpr), y = std::floor(bounds.top() * dpr);
    const float fx = static_cast<float>(bounds.left() * dpr - x), fy = static_cast<float>(bounds.top() * dpr - y);
    const int w = static_cast<int>(std::ceil(fx + bounds.size.width * dpr));
    const int h = static_cast<int>(std::ceil(fy + bounds.size.height * dpr));
    // The shape key leaves out position, so equal quads anywhere share rasters. Gradient fields
    // are hashed even for a solid background.
    std::uint64_t shape = key_of(1, bounds.size.width, bounds.size.height, static_cast<float>(dpr));
    shape = key_of_radii(shape, radii);
    shape = key_of_colour(key_of(shape, border.top, border.right, border.bottom, border.left), border_color);
    if (background) {
        shape = key_of(shape, static_cast<std::uint64_t>(background->kind) + 7);
        shape = key_of_colour(shape, background->color);
        shape = key_of_colour(key_of(shape, background->gradient.angle), background->gradient.from.color);
        shape = key_of(key_of_colour(shape, background->gradient.to.color), background->gradient.from.position,
                       background->gradient.to.position);
    }
    // find moves a raster set from the last frame into this one; otherwise an empty set is made.
    Impl::QuadRasters* rasters = f.quad_rasters.find(shape);
    if (!rasters) rasters = &f.quad_rasters.current[shape];
    // Fractions round to the nearest eighth, 0 to 8, and 8 fits in the low byte. For example, fx
    // 0.6 and fy 0.1 give (5 << 8) | 1.
    const auto eighths = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 8)); };
    QImage& raster = (*rasters)[eighths(fx) << 8 | eighths(fy)];
    // The raster is drawn at the fraction of its first use. Later quads in the same eighth reuse
    // it unchanged.
    if (raster.isNull()) {
        QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(dpr, dpr);
            draw_quad(ip, {{fx / static_cast<float>(dpr), fy / static_cast<float>(dpr)}, bounds.size}, radii, background,
                      border, border_color);
        }
        // The ratio is set after drawing, so drawImage treats the raster at its logical size.
        img.setDevicePixelRatio(dpr);
        raster = std::move(img);
    }
    const QPointF at(x / dpr, y / dpr);
    const Bounds area{{static_cast<float>(at.x()), static_cast<float>(at.y())},
                      {static_cast<float>(raster.width() / dpr), static_cast<float>(raster.height() / dpr)}};
    // The raster's cacheKey enters the key, so a new raster is a new operation.
    f.add_op(area, key_of(0x9ad, raster.cacheKey(), at.x(), at.y()),
           [image = raster, at](QPainter& p) { p.drawImage(at, image); });
}

namespace {

std::uint64_t key_of_path(std::uint64_t h, const Path& path) {
    // Both the verb and the point of each command are folded in, in order.
    for (const Path::Command& c : path.commands())
        h = key_of(h, static_cast<std::uint64_t>(c.verb), c.point.x, c.point.y);
    return h;
}

}  // namespace

void Window::paint_path(const Path& path, Hsla color) {
    if (path.empty()) return;
    QPainterPath q = to_qpath(path);
    const QColor colour = to_qcolor(color);
    // The area is the bare bounding box; add_op's one-pixel margin takes in the antialiased edge.
    impl_->add_op(from_qrect(q.boundingRect()), key_of_colour(key_of_path(0x9a7, path), color),
                [q = std::move(q), colour](QPainter& p) { p.fillPath(q, colour); });
}

void Window::paint_stroke(const Path& path, const StrokeStyle& stroke, Hsla color) {
    if (path.empty()) return;
    QPen pen(to_qcolor(color));
    pen.setWidthF(stroke.width);
    // Any cap or join not named maps to flat or miter.
    pen.setCapStyle(stroke.cap == LineCap::Round ? Qt::RoundCap : stroke.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(stroke.join == LineJoin::Round ? Qt::RoundJoin : stroke.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    pen.setMiterLimit(stroke.miter_limit);
    QPainterPath q = to_qpath(path);
    if (stroke.snap_to_pixels) {
        // Snapped on the device's pixel grid: a picture or a layer lies on whole device pixels,
        // so the frame's scale alone places the grid.
        const QTransform device = impl_->painter ? impl_->painter->deviceTransform()
                                                 : QTransform::fromScale(impl_->scale, impl_->scale);
        // When snapping gives nothing, the plain stroke below is drawn instead.
        if (auto snapped = snap_to_device_pixels(path, stroke, device)) {
            // The outline filled: a line one device pixel wide would otherwise take the
            // painter's thin-line shortcut, which leaves its corners short.
            pen.setWidthF(snapped->width);
            q = QPainterPathStroker(pen).createStroke(snapped->path);
            const QColor colour = pen.color();
            // A different tag from the unsnapped stroke, plus the snapped width, keeps the two
            // kinds of key apart.
            const std::uint64_t key = key_of(key_of_colour(key_of_path(0x5721, path), color), snapped->width);
            impl_->add_op(inflate(from_qrect(q.boundingRect()), 1), key,
                          [q = std::move(q), colour](QPainter& p) { p.fillPath(q, colour); });
            return;
        }
    }
    // A miter reaches at most miter_limit half-widths from the line, a square cap √2.
    const float reach = stroke.width / 2 * std::max(stroke.miter_limit, 1.5f);
    const std::uint64_t key = key_of(key_of_colour(key_of_path(0x5720, path), color), stroke.width,
                                     static_cast<std::uint64_t>(stroke.cap) << 8 | static_cast<std::uint64_t>(stroke.join),
                                     stroke.miter_limit);
    impl_->add_op(inflate(from_qrect(q.boundingRect()), reach), key, [q = std::move(q), pen](QPainter& p) {
        // save and restore keep the pen and empty brush from reaching later operations on the same
        // painter.
        p.save();
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(q);
        p.restore();
    });
}

void Window::paint_svg(Bounds bounds, std::string_view asset_path, Hsla color, float rotation_radians) {
    if (bounds.empty() || color.a <= 0) return;
    Impl& f = *impl_;
    const std::uint64_t path_key = std::hash<std::string_view>{}(asset_path);
    // A failed load is stored as a null renderer, so a missing or invalid asset is not loaded
    // again while it is kept.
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

    const qreal dpr = f.scale;
    // The raster is rounded to whole device pixels, with at least 1 on each side. Its key mixes
    // the asset, the size and the tint.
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
            // SourceIn keeps the tint only where the SVG drew, scaled by the SVG's coverage.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(img.rect(), tint);
        }
        img.setDevicePixelRatio(dpr);
        raster = &(f.svg_rasters.current[raster_key] = std::move(img));
    }
    const QPointF at(bounds.left(), bounds.top());
    // The size comes from the rounded raster, so it may differ from the bounds by under half a
    // device pixel.
    const Size size{static_cast<float>(w / dpr), static_cast<float>(h / dpr)};
    const std::uint64_t key = key_of(0x5f6, raster->cacheKey(), at.x(), at.y(), rotation_radians);
    if (rotation_radians == 0) {
        // `whole` is passed as true when the picture is off whole device pixels and so is sampled
        // rather than copied.
        f.add_op({bounds.origin, size}, key, [image = *raster, at](QPainter& p) { p.drawImage(at, image); },
                 !f.on_device_pixels(at));
        return;
    }
    // Turned about the centre of its bounds: within the circle through the picture's farthest corner.
    const Point c = bounds.center();
    // For example, 20×10 bounds at the origin turn about (10, 5) within a reach of about 11.2, so
    // the area is a square about 22.4 wide.
    const float reach = std::hypot(std::max(c.x - bounds.left(), bounds.left() + size.width - c.x),
                                   std::max(c.y - bounds.top(), bounds.top() + size.height - c.y));
    f.add_op({{c.x - reach, c.y - reach}, {2 * reach, 2 * reach}}, key,
           [image = *raster, at, c, degrees = rotation_radians * 180.0 / M_PI](QPainter& p) {
               p.save();
               // Translating to the centre, rotating, and translating back turns the picture about
               // `c`.
               p.translate(c.x, c.y);
               p.rotate(degrees);
               p.translate(-c.x, -c.y);
               p.drawImage(at, image);
               p.restore();
           },
           true);
}

void Window::paint_image(Bounds bounds, const std::shared_ptr<const Image>& image, ObjectFit fit) {
    if (bounds.empty() || !image || !image->is_valid()) return;
    Impl& f = *impl_;
    const qreal dpr = f.scale;
    const FittedImage fitted =
        fit_image(QSize(image->width(), image->height()), bounds, fit, static_cast<float>(dpr));
    const int w = fitted.size.width(), h = fitted.size.height();
    // Decoding and scaling a large picture costs more than a frame: keep what is drawn while it
    // is shown.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(image.get()) * 0x9e3779b97f4a7c15ull ^
                              (static_cast<std::uint64_t>(w) << 32) ^ (static_cast<std::uint64_t>(h) << 8) ^
                              static_cast<std::uint64_t>(fit);
    Impl::ScaledImage* scaled = f.scaled_images.find(key);
    if (!scaled || scaled->source != image) {
        // A decode done ahead of time is used when one matches; otherwise the image is decoded now
        // at the fitted size.
        std::optional<QImage> ahead = app_->take_decoded_ahead(*image, fitted.source, fitted.size);
        QImage img = ahead ? std::move(*ahead) : image->decode(fitted.source, fitted.size);
        img.setDevicePixelRatio(dpr);
        scaled = &(f.scaled_images.current[key] = Impl::ScaledImage{image, std::move(img)});
    }
    const QPointF at(fitted.bounds.left(), fitted.bounds.top());
    const Bounds area{fitted.bounds.origin, {static_cast<float>(w / dpr), static_cast<float>(h / dpr)}};
    // Only an image copied onto whole device pixels and without an alpha channel claims to cover
    // its area.
    const bool copied = f.on_device_pixels(at);
    f.add_op(area, key_of(0x1a6, scaled->image.cacheKey(), at.x(), at.y()),
             [picture = scaled->image, at](QPainter& p) { p.drawImage(at, picture); }, !copied,
             copied && !scaled->image.hasAlphaChannel() ? area : Bounds{});
}

}  // namespace kit
