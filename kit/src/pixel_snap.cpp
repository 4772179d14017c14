// Snapping straight strokes to the device pixel grid.
#include "pixel_snap.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace kit {

std::optional<SnappedStroke> snap_to_device_pixels(const Path& path, const StrokeStyle& stroke,
                                                   const QTransform& to_device) {
    if (to_device.type() > QTransform::TxScale || to_device.m11() <= 0 ||
        to_device.m11() != to_device.m22())
        return std::nullopt;
    const std::vector<Path::Command>& commands = path.commands();
    // Per point: whether it ends a horizontal segment (1) or a vertical one (2).
    std::vector<unsigned char> on(commands.size(), 0);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t start = kNone, previous = kNone;
    const auto segment = [&](std::size_t a, std::size_t b) {
        const Point p = commands[a].point, q = commands[b].point;
        const unsigned char axis = p.y == q.y ? 1 : p.x == q.x ? 2 : 0;
        on[a] |= axis;
        on[b] |= axis;
        return axis != 0;
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        switch (commands[i].verb) {
            case Path::Verb::Move:
                start = previous = i;
                break;
            case Path::Verb::Line:
                if (previous == kNone || !segment(previous, i)) return std::nullopt;
                previous = i;
                break;
            case Path::Verb::Close:
                if (previous != kNone && !segment(previous, start)) return std::nullopt;
                previous = start;
                break;
        }
    }

    const qreal scale = to_device.m11();
    const qreal width = std::max<qreal>(1, std::round(stroke.width * scale));
    // A centre whose stroke's edges lie on pixel boundaries.
    const auto centred = [width](qreal v) { return std::round(v - width / 2) + width / 2; };
    const bool cap_reaches = stroke.cap != LineCap::Butt;
    const auto snap = [&](qreal v, bool across) {
        return across || cap_reaches ? centred(v) : std::round(v);
    };
    const QTransform to_logical = to_device.inverted();
    SnappedStroke out;
    out.path.setFillRule(Qt::WindingFill);
    out.width = width / scale;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Path::Command& c = commands[i];
        if (c.verb == Path::Verb::Close) {
            out.path.closeSubpath();
            continue;
        }
        const QPointF d = to_device.map(QPointF(c.point.x, c.point.y));
        // A vertical segment is snapped across in x, a horizontal one in y.
        const QPointF p = to_logical.map(QPointF(snap(d.x(), on[i] & 2), snap(d.y(), on[i] & 1)));
        if (c.verb == Path::Verb::Move)
            out.path.moveTo(p);
        else
            out.path.lineTo(p);
    }
    return out;
}

}  // namespace kit
