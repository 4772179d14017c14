// The easing curves.
#include "theme/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::theme {

float ease_out_cubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}

float ease_in_out_quad(float t) {
    if (t < 0.5f) return 2 * t * t;
    const float u = 2 - 2 * t;
    return 1 - u * u / 2;
}

float EasePulse::operator()(float t) const {
    const float s = std::sin(2 * std::numbers::pi_v<float> * t);
    return min + range * ((s + s * s * s) / 2 + 1) / 2;
}

float EaseRise::operator()(float t) const {
    const float x = std::clamp((t * total - delay) / 0.32f, 0.f, 1.f);
    return ease_out_cubic(x);
}

}  // namespace vorn::theme
