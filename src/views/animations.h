// The launcher's element animations, one per row of its table: id, duration, once or
// repeating, easing curve and animator. Each wrapper puts an element into its animation; the
// window keeps the start time under the id, so a new id (a new generation) plays it again.
#pragma once

#include <cstdint>

#include "kit/animation.h"
#include "kit/div.h"
#include "kit/element.h"
#include "kit/svg.h"
#include "theme/animators.h"
#include "theme/easing.h"

namespace vorn::views {

namespace animations {

// ("screen", generation): the whole screen content fades in over 0.26 s.
inline kit::Animation screen() {
    return kit::Animation(kit::Duration(260'000'000)).with_easing(theme::ease_out_cubic);
}
// ("rise", generation × 100 + i): 0.32 + 0.03 × i s, the item waiting 0.03 × i s of it.
kit::Animation rise(std::uint64_t index);
// "breathe": the splash wordmark, 2.4 s, repeating.
inline kit::Animation breathe() {
    return kit::Animation(kit::Duration(2'400'000'000))
        .repeat()
        .with_easing(theme::ease_pulse(0, 1));
}
// "sweep": the splash bar, 1.3 s, repeating.
inline kit::Animation sweep() {
    return kit::Animation(kit::Duration(1'300'000'000))
        .repeat()
        .with_easing(theme::ease_in_out_quad);
}
// "door-spin" and "act-spin": the busy buttons' spinners, 0.8 s a turn, linear.
inline kit::Animation spin() {
    return kit::Animation(kit::Duration(800'000'000)).repeat();
}
// "checking-pulse": the status line while checking, 1.4 s, opacity 0.45 to 1.
inline kit::Animation checking_pulse() {
    return kit::Animation(kit::Duration(1'400'000'000))
        .repeat()
        .with_easing(theme::ease_pulse(0.45f, 0.55f));
}
// "sheen": the progress bar's highlight, 1.6 s, repeating.
inline kit::Animation sheen() {
    return kit::Animation(kit::Duration(1'600'000'000))
        .repeat()
        .with_easing(theme::ease_in_out_quad);
}

}  // namespace animations

// 0.32 + 0.03 × index seconds, computed in single precision and taken to the nearest
// nanosecond: index 0 lasts 319,999,993 ns.
kit::Duration rise_duration(std::uint64_t index);

// The id of a "rise" animation: generation × 100 + index, wrapping.
inline kit::ElementId rise_id(std::uint64_t generation, std::uint64_t index) {
    return kit::ElementId("rise", generation * 100 + index);
}

template <class E>
kit::AnimationElement<E> with_screen_fade(E content, std::uint64_t generation) {
    return kit::with_animation(std::move(content), kit::ElementId("screen", generation),
                               animations::screen(), theme::animate_fade);
}

// The staggered entrance: `child` in a relatively positioned box that fades in and slides up
// 12 px after waiting 30 ms per index.
kit::AnimationElement<kit::Div> with_rise(std::uint64_t generation, std::uint64_t index,
                                          kit::AnyElement child);

template <class E>
kit::AnimationElement<E> with_breathe(E element) {
    return kit::with_animation(std::move(element), "breathe", animations::breathe(),
                               theme::animate_breathe);
}

template <class E>
kit::AnimationElement<E> with_sweep(E bar) {
    return kit::with_animation(std::move(bar), "sweep", animations::sweep(),
                               theme::animate_sweep_bar);
}

// `id` is "door-spin" or "act-spin".
inline kit::AnimationElement<kit::Svg> with_spin(kit::ElementId id, kit::Svg icon) {
    return kit::with_animation(std::move(icon), std::move(id), animations::spin(),
                               theme::animate_spin);
}

template <class E>
kit::AnimationElement<E> with_checking_pulse(E element) {
    return kit::with_animation(std::move(element), "checking-pulse", animations::checking_pulse(),
                               theme::animate_fade);
}

template <class E>
kit::AnimationElement<E> with_sheen(E highlight) {
    return kit::with_animation(std::move(highlight), "sheen", animations::sheen(),
                               theme::animate_sheen);
}

}  // namespace vorn::views
