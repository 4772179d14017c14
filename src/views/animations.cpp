// The staggered "rise" entrance and its durations.
#include "views/animations.h"

#include <cmath>

namespace vorn::views {

namespace {

// Seconds in single precision to the nearest nanosecond, exactly: the float is m × 2^e with an
// integer m of at most 24 bits, so m × 10⁹ fits in 64 bits before the shift.
kit::Duration nanoseconds_of(float seconds) {
    if (!(seconds > 0)) return kit::Duration(0);
    int exponent = 0;
    const float fraction = std::frexp(seconds, &exponent);  // seconds = fraction × 2^exponent
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 24));
    const int shift = 24 - exponent;  // seconds = mantissa × 2^-shift
    const std::int64_t scaled = mantissa * 1'000'000'000;
    if (shift <= 0) return kit::Duration(scaled << -shift);
    if (shift >= 63) return kit::Duration(0);
    const std::int64_t half = std::int64_t{1} << (shift - 1);
    return kit::Duration((scaled + half) >> shift);
}

struct RiseTiming {
    float total;
    float delay;
};

RiseTiming rise_timing(std::uint64_t index) {
    const float i = static_cast<float>(index);
    return {0.32f + 0.03f * i, 0.03f * i};
}

}  // namespace

kit::Duration rise_duration(std::uint64_t index) {
    return nanoseconds_of(rise_timing(index).total);
}

kit::Animation animations::rise(std::uint64_t index) {
    const RiseTiming t = rise_timing(index);
    return kit::Animation(rise_duration(index)).with_easing(theme::ease_rise(t.total, t.delay));
}

kit::AnimationElement<kit::Div> with_rise(std::uint64_t generation, std::uint64_t index,
                                          kit::AnyElement child) {
    return kit::with_animation(kit::div().relative().child(std::move(child)),
                               rise_id(generation, index), animations::rise(index),
                               theme::animate_rise);
}

}  // namespace vorn::views
