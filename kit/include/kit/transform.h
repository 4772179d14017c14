// An affine map of logical pixels, for drawing a picture turned, scaled or moved.
#pragma once

#include <cmath>

#include "kit/geometry.h"

namespace kit {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform translation(Point by) { return {1, 0, 0, 1, by.x, by.y}; }
    // Clockwise on screen (y grows downward) for a positive angle.
    static Transform rotation(float radians) {
        const float cos = std::cos(radians), sin = std::sin(radians);
        return {cos, sin, -sin, cos, 0, 0};
    }
    static Transform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map first, then `next`.
    Transform then(const Transform& next) const {
        return {next.a * a + next.c * b,
                next.b * a + next.d * b,
                next.a * c + next.c * d,
                next.b * c + next.d * d,
                next.a * tx + next.c * ty + next.tx,
                next.b * tx + next.d * ty + next.ty};
    }
    friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace kit
