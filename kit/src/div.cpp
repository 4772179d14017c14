// The box element's three steps.
#include "kit/div.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kit {

namespace {

float radius_px(Length l, Bounds b, float rem) {
    switch (l.kind) {
        case Length::Kind::Px: return l.value;
        case Length::Kind::Rems: return l.value * rem;
        case Length::Kind::Percent: return std::min(b.size.width, b.size.height) * l.value / 100.f;
        case Length::Kind::Auto: return 0;
    }
    return 0;
}

Corners<float> radii_px(const Corners<Length>& r, Bounds b, float rem) {
    return {radius_px(r.top_left, b, rem), radius_px(r.top_right, b, rem),
            radius_px(r.bottom_right, b, rem), radius_px(r.bottom_left, b, rem)};
}

// The padding box: content is clipped inside the border.
Bounds inside_border(Bounds b, const Edges<float>& e) {
    return {{b.left() + e.left, b.top() + e.top},
            {std::max(0.f, b.size.width - e.left - e.right),
             std::max(0.f, b.size.height - e.top - e.bottom)}};
}

// Clips only the axes whose overflow is hidden.
Bounds overflow_mask(const LayoutStyle& s, Bounds b) {
    b = inside_border(b, s.border);
    constexpr float kFar = 1e7f;
    if (s.overflow_x != Overflow::Hidden) b = {{-kFar, b.origin.y}, {2 * kFar, b.size.height}};
    if (s.overflow_y != Overflow::Hidden) b = {{b.origin.x, -kFar}, {b.size.width, 2 * kFar}};
    return b;
}

bool clips(const LayoutStyle& s) { return s.overflow_x == Overflow::Hidden || s.overflow_y == Overflow::Hidden; }

bool rounded(const Corners<float>& r) {
    return r.top_left > 0 || r.top_right > 0 || r.bottom_right > 0 || r.bottom_left > 0;
}

// Paints the children inside the element's overflow clip: a rectangle, or, with rounded corners
// and both axes hidden, the rounded padding box (the radii less the border, as CSS does).
// (A template, so that an element that clips nothing makes no std::function.)
template <class F>
void paint_clipped(const Style& s, Bounds bounds, const Corners<float>& radii, Window& window,
                   F&& children) {
    if (!clips(s.layout)) return children();
    const LayoutStyle& l = s.layout;
    if (l.overflow_x != Overflow::Hidden || l.overflow_y != Overflow::Hidden || !rounded(radii))
        return window.with_content_mask(overflow_mask(l, bounds), children);
    const Edges<float>& e = l.border;
    const Corners<float> inner{std::max(0.f, radii.top_left - std::max(e.left, e.top)),
                               std::max(0.f, radii.top_right - std::max(e.right, e.top)),
                               std::max(0.f, radii.bottom_right - std::max(e.right, e.bottom)),
                               std::max(0.f, radii.bottom_left - std::max(e.left, e.bottom))};
    window.with_content_mask(inside_border(bounds, e), inner, children);
}

}  // namespace

LayoutId Div::request_layout(Window& window, App& app) {
    if (interactivity_.id) window.push_element_id(*interactivity_.id);
    window.push_text_style(style_.text);
    std::vector<LayoutId> ids;
    ids.reserve(children_.size());
    for (AnyElement& c : children_) ids.push_back(c.request_layout(window, app));
    window.pop_text_style();
    if (interactivity_.id) window.pop_element_id();
    return window.request_layout(style_.layout, ids);
}

void Div::prepaint(Bounds bounds, Window& window, App& app) {
    if (interactivity_.id) {
        window.push_element_id(*interactivity_.id);
        global_id_ = window.global_id();
        window.record_element_bounds(*interactivity_.id, bounds);
    }
    if (interactivity_.needs_hitbox()) {
        hitbox_ = window.insert_hitbox(bounds,
                                       interactivity_.block_mouse ? HitboxBehavior::BlockMouse : HitboxBehavior::Normal,
                                       interactivity_.id ? std::optional(global_id_) : std::nullopt);
    }
    window.push_text_style(style_.text);
    auto children = [&] {
        for (AnyElement& c : children_) c.prepaint(window, app);
    };
    auto clipped = [&] {
        if (clips(style_.layout))
            window.with_content_mask(overflow_mask(style_.layout, bounds), children);
        else
            children();
    };
    // The opacity is known here for the overlays declared inside, which inherit it.
    if (style_.opacity < 1)
        window.with_opacity(style_.opacity, clipped);
    else
        clipped();
    window.pop_text_style();
    if (interactivity_.id) window.pop_element_id();
}

Style Div::paint_style(Window& window) const {
    Style s = style_;
    if (interactivity_.hover_style && hitbox_ && window.is_hovered(hitbox_->id)) {
        StyleRefinement r(s);
        interactivity_.hover_style(r);
    }
    if (interactivity_.active_style && interactivity_.id && window.is_element_pressed(global_id_)) {
        StyleRefinement r(s);
        interactivity_.active_style(r);
    }
    return s;
}

void Div::paint(Bounds bounds, Window& window, App& app) {
    const bool refined = interactivity_.hover_style || interactivity_.active_style;
    Style refined_style;
    if (refined) refined_style = paint_style(window);
    const Style& s = refined ? refined_style : style_;
    if (interactivity_.id) window.push_element_id(*interactivity_.id);
    paint_input_begin(window);
    window.with_opacity(s.opacity, [&] {
        const Corners<float> radii = radii_px(s.radii, bounds, window.rem_size());
        if (!s.shadows.empty()) window.paint_shadows(bounds, radii, s.shadows);
        if (s.background || s.border_color)
            window.paint_quad(bounds, radii, s.background, s.layout.border, s.border_color.value_or(Hsla{}));
        window.push_text_style(s.text);
        auto children = [&] {
            for (AnyElement& c : children_) c.paint(window, app);
        };
        paint_clipped(s, bounds, radii, window, children);
        window.pop_text_style();
    });
    paint_input_end(window);
    if (interactivity_.id) window.pop_element_id();
}

}  // namespace kit
