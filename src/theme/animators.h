// Animators: given an element and the eased value of its animation, the same element with some
// style overridden. Each works on any styled element (a box, an icon, a picture).
#pragma once

#include <numbers>

#include "kit/length.h"

namespace vorn::theme {

// Opacity = value.
struct AnimateFade {
    template <class E>
    E operator()(E e, float value) const {
        e.opacity(value);
        return e;
    }
};
inline constexpr AnimateFade animate_fade{};

// Fades in while sliding up 12 px into place (the box is relatively positioned).
struct AnimateRise {
    template <class E>
    E operator()(E e, float value) const {
        e.opacity(value);
        e.top(kit::px(12 * (1 - value)));
        return e;
    }
};
inline constexpr AnimateRise animate_rise{};

// Rises by up to 3 px and sinks back.
struct AnimateBreathe {
    template <class E>
    E operator()(E e, float value) const {
        e.top(kit::px(-3 * value));
        return e;
    }
};
inline constexpr AnimateBreathe animate_breathe{};

// The 72 px splash bar from fully left of its 180 px track (-72) to fully right of it (180).
struct AnimateSweepBar {
    template <class E>
    E operator()(E e, float value) const {
        e.left(kit::px(252 * value - 72));
        return e;
    }
};
inline constexpr AnimateSweepBar animate_sweep_bar{};

// The 60 px progress highlight from -60 to 340 px, across the 340 px game panel.
struct AnimateSheen {
    template <class E>
    E operator()(E e, float value) const {
        e.left(kit::px(400 * value - 60));
        return e;
    }
};
inline constexpr AnimateSheen animate_sheen{};

// One full turn of an icon about its centre per period.
struct AnimateSpin {
    template <class E>
    E operator()(E e, float value) const {
        e.rotate(2 * std::numbers::pi_v<float> * value);
        return e;
    }
};
inline constexpr AnimateSpin animate_spin{};

}  // namespace vorn::theme
