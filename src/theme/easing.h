// Easing curves: the linear progress t (0..1) of an animation to the value its animator gets.
// All arithmetic is single precision. The curves with constants are small function objects
// that carry them; any curve converts to the kit's std::function<float(float)>.
#pragma once

namespace vorn::theme {

inline float linear(float t) {
    return t;
}

// 1 - (1 - t)³.
float ease_out_cubic(float t);

// 2t² up to the middle, then 1 - (2 - 2t)² / 2.
float ease_in_out_quad(float t);

// A smooth pulse over one period: min + range / 2 at t = 0 and 0.5, min + range at 0.25, min
// at 0.75.
struct EasePulse {
    float min = 0;
    float range = 1;
    float operator()(float t) const;
};
inline EasePulse ease_pulse(float min, float range) {
    return {min, range};
}

// For an animation lasting `total` seconds: 0 for the first `delay` seconds, then the ease-out
// cubic over 0.32 s, reaching 1 at the end.
struct EaseRise {
    float total = 0.32f;
    float delay = 0;
    float operator()(float t) const;
};
inline EaseRise ease_rise(float total, float delay) {
    return {total, delay};
}

}  // namespace vorn::theme
