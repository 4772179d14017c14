// Placing the sprites.
#include "drift/placement.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "drift/hash.h"

namespace vorn {

using drift::mix;
using drift::unit;

namespace {

// floor(v) as an unsigned count: 0 when negative, saturating when too large.
std::uint32_t saturating_count(float v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967296.f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

}  // namespace

DriftPlacement drift_place(const DriftLayer& layer, std::uint32_t i, float time,
                           std::uint32_t sprites) {
    // One crossing: from just below the bottom edge to just above the top.
    const float span = 2 * layer.size + drift_design_height;
    const float p = unit(mix(i, 0)) * span + layer.speed * time;
    const std::uint32_t c = saturating_count(std::floor(p / span));
    DriftPlacement out;
    out.crossing = c;
    out.y = layer.size + drift_design_height - (p - static_cast<float>(c) * span);
    out.x = unit(mix(i, 7 * c + 1)) * drift_design_width;
    out.sprite = (i + 5 * c) % sprites;
    out.angle = (2 * unit(mix(i, 3)) - 1) * layer.spin * time +
                unit(mix(i, 2)) * 2 * std::numbers::pi_v<float>;
    const float period = 3 + 4 * unit(mix(i, 4));
    out.blink = std::fmod(unit(mix(i, 5)) * period + time, period) < 0.14f;
    return out;
}

}  // namespace vorn
