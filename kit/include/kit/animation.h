// Element animations keyed by element id: the window keeps when an id was first drawn, each
// frame turns the time since into an eased progress, and an animator restyles the element.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "kit/app.h"
#include "kit/element.h"
#include "kit/executor.h"
#include "kit/styled.h"
#include "kit/window.h"

namespace kit {

// A repeating animation loops for as long as it shows, and needs a steady pace rather than every
// refresh of the display: it asks for a frame at most this often (30 a second).
inline constexpr Duration repeating_frame_interval{33'333'333};

struct Animation {
    explicit Animation(Duration d) : duration(d) {}
    KIT_SETTER(Animation, repeat, (), repeating = true)
    KIT_SETTER(Animation, with_easing, (std::function<float(float)> f), easing = std::move(f))

    Duration duration;
    bool repeating = false;
    std::function<float(float)> easing;  // linear when unset

    // Linear progress at `elapsed`, and whether the animation still runs.
    std::pair<float, bool> progress(Duration elapsed) const {
        if (duration.count() <= 0) return {1.f, repeating};
        const double t = static_cast<double>(std::max<Duration::rep>(0, elapsed.count())) /
                         static_cast<double>(duration.count());
        if (repeating) return {static_cast<float>(t - std::floor(t)), true};
        if (t >= 1) return {1.f, false};
        return {static_cast<float>(t), true};
    }
};

template <class E>
class AnimationElement final : public Element {
public:
    AnimationElement(E element, ElementId id, Animation animation, std::function<E(E, float)> animator)
        : element_(std::move(element)), id_(std::move(id)), animation_(std::move(animation)), animator_(std::move(animator)) {}

    LayoutId request_layout(Window& window, App& app) override {
        window.push_element_id(id_);
        const Instant start = window.animation_start(window.global_id());
        auto [t, running] = animation_.progress(app.now() - start);
        if (running && animation_.repeating)
            window.request_paced_frame(repeating_frame_interval);
        else if (running)
            window.request_animation_frame();
        const float eased = animation_.easing ? animation_.easing(t) : t;
        child_ = AnyElement(animator_(std::move(*element_), eased));
        element_.reset();
        const LayoutId id = child_.request_layout(window, app);
        window.pop_element_id();
        return id;
    }
    void prepaint(Bounds, Window& window, App& app) override {
        window.push_element_id(id_);
        child_.prepaint(window, app);
        window.pop_element_id();
    }
    void paint(Bounds, Window& window, App& app) override {
        window.push_element_id(id_);
        child_.paint(window, app);
        window.pop_element_id();
    }

private:
    std::optional<E> element_;
    ElementId id_;
    Animation animation_;
    std::function<E(E, float)> animator_;
    AnyElement child_;
};

// Wraps any element: animator(element, eased progress) returns the restyled element.
template <class E, class F>
AnimationElement<std::remove_cvref_t<E>> with_animation(E&& element, ElementId id, Animation animation, F animator) {
    using T = std::remove_cvref_t<E>;
    return AnimationElement<T>(std::forward<E>(element), std::move(id), std::move(animation),
                               std::function<T(T, float)>(std::move(animator)));
}

template <class D>
template <class F>
AnimationElement<D> Styled<D>::with_animation(ElementId id, Animation animation, F animator) {
    return kit::with_animation(std::move(static_cast<D&>(*this)), std::move(id), std::move(animation), std::move(animator));
}

}  // namespace kit
