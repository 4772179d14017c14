// Thin straight strokes on whole device pixels, so that a 1 px line is one sharp row rather
// than two half-lit ones.
#pragma once

#include <QPainterPath>
#include <QTransform>
#include <optional>

#include "kit/path.h"

namespace kit {

struct SnappedStroke {
    QPainterPath path;  // logical coordinates
    qreal width = 1;    // logical pixels
};

// The stroke of `path` with its width rounded to whole device pixels (at least one) and every
// point moved so that the stroke's edges fall on the device pixel grid of `to_device`: across
// a segment by its centre, along it by its end (or, with a cap that reaches past the end, by
// the cap's edge). None when the path has a segment that is neither horizontal nor vertical,
// or `to_device` rotates, skews or scales the axes apart: those are drawn as they are.
std::optional<SnappedStroke> snap_to_device_pixels(const Path& path, const StrokeStyle& stroke,
                                                   const QTransform& to_device);

}  // namespace kit
