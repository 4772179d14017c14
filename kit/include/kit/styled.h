// The fluent style setters shared by every styled element and by hover and pressed styles.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kit/builder.h"
#include "kit/element.h"
#include "kit/style.h"

namespace kit {

struct Animation;
template <class E>
class AnimationElement;

template <class D>
class Styled {
public:
    // Layout mode.
    KIT_SETTER(D, block, (), Style& s = style_of(); s.layout.display = Display::Block;)
    KIT_SETTER(D, flex, (), Style& s = style_of(); s.layout.display = Display::Flex;)
    KIT_SETTER(D, flex_row, (), Style& s = style_of(); s.layout.display = Display::Flex; s.layout.direction = FlexDirection::Row;)
    KIT_SETTER(D, flex_col, (), Style& s = style_of(); s.layout.display = Display::Flex; s.layout.direction = FlexDirection::Column;)
    KIT_SETTER(D, relative, (), Style& s = style_of(); s.layout.position = Position::Relative;)
    KIT_SETTER(D, absolute, (), Style& s = style_of(); s.layout.position = Position::Absolute;)
    KIT_SETTER(D, overflow_hidden, (), Style& s = style_of(); s.layout.overflow_x = s.layout.overflow_y = Overflow::Hidden;)
    KIT_SETTER(D, overflow_x_hidden, (), Style& s = style_of(); s.layout.overflow_x = Overflow::Hidden;)
    KIT_SETTER(D, overflow_y_hidden, (), Style& s = style_of(); s.layout.overflow_y = Overflow::Hidden;)

    // Sizes.
    KIT_SETTER(D, width, (Length v), Style& s = style_of(); s.layout.width = v;)
    KIT_SETTER(D, height, (Length v), Style& s = style_of(); s.layout.height = v;)
    KIT_SETTER(D, size, (Length v), Style& s = style_of(); s.layout.width = s.layout.height = v;)
    KIT_SETTER(D, size_full, (), size(percent(100)))
    KIT_SETTER(D, width_full, (), width(percent(100)))
    KIT_SETTER(D, height_full, (), height(percent(100)))
    KIT_SETTER(D, min_width, (Length v), Style& s = style_of(); s.layout.min_width = v;)
    KIT_SETTER(D, min_height, (Length v), Style& s = style_of(); s.layout.min_height = v;)
    KIT_SETTER(D, max_width, (Length v), Style& s = style_of(); s.layout.max_width = v;)
    KIT_SETTER(D, max_height, (Length v), Style& s = style_of(); s.layout.max_height = v;)

    // Spacing.
    KIT_SETTER(D, margin, (Length v), Style& s = style_of(); s.layout.margin = Edges<Length>::all(v);)
    KIT_SETTER(D, margin_x, (Length v), Style& s = style_of(); s.layout.margin.left = s.layout.margin.right = v;)
    KIT_SETTER(D, margin_y, (Length v), Style& s = style_of(); s.layout.margin.top = s.layout.margin.bottom = v;)
    KIT_SETTER(D, margin_top, (Length v), Style& s = style_of(); s.layout.margin.top = v;)
    KIT_SETTER(D, margin_right, (Length v), Style& s = style_of(); s.layout.margin.right = v;)
    KIT_SETTER(D, margin_bottom, (Length v), Style& s = style_of(); s.layout.margin.bottom = v;)
    KIT_SETTER(D, margin_left, (Length v), Style& s = style_of(); s.layout.margin.left = v;)
    KIT_SETTER(D, padding, (Length v), Style& s = style_of(); s.layout.padding = Edges<Length>::all(v);)
    KIT_SETTER(D, padding_x, (Length v), Style& s = style_of(); s.layout.padding.left = s.layout.padding.right = v;)
    KIT_SETTER(D, padding_y, (Length v), Style& s = style_of(); s.layout.padding.top = s.layout.padding.bottom = v;)
    KIT_SETTER(D, padding_top, (Length v), Style& s = style_of(); s.layout.padding.top = v;)
    KIT_SETTER(D, padding_right, (Length v), Style& s = style_of(); s.layout.padding.right = v;)
    KIT_SETTER(D, padding_bottom, (Length v), Style& s = style_of(); s.layout.padding.bottom = v;)
    KIT_SETTER(D, padding_left, (Length v), Style& s = style_of(); s.layout.padding.left = v;)
    KIT_SETTER(D, gap, (Length v), Style& s = style_of(); s.layout.gap_x = s.layout.gap_y = v;)
    KIT_SETTER(D, gap_x, (Length v), Style& s = style_of(); s.layout.gap_x = v;)
    KIT_SETTER(D, gap_y, (Length v), Style& s = style_of(); s.layout.gap_y = v;)

    // Insets: placement when absolute, offset when relative.
    KIT_SETTER(D, top, (Length v), Style& s = style_of(); s.layout.inset.top = v;)
    KIT_SETTER(D, right, (Length v), Style& s = style_of(); s.layout.inset.right = v;)
    KIT_SETTER(D, bottom, (Length v), Style& s = style_of(); s.layout.inset.bottom = v;)
    KIT_SETTER(D, left, (Length v), Style& s = style_of(); s.layout.inset.left = v;)
    KIT_SETTER(D, inset, (Length v), Style& s = style_of(); s.layout.inset = Edges<Length>::all(v);)

    // Flex items and containers.
    KIT_SETTER(D, grow, (float v = 1), Style& s = style_of(); s.layout.grow = v;)
    KIT_SETTER(D, shrink, (float v = 1), Style& s = style_of(); s.layout.shrink = v;)
    KIT_SETTER(D, basis, (Length v), Style& s = style_of(); s.layout.basis = v;)
    // Grow and shrink from nothing: shares of the free space.
    KIT_SETTER(D, flex_1, (), Style& s = style_of(); s.layout.grow = 1; s.layout.shrink = 1; s.layout.basis = percent(0);)
    KIT_SETTER(D, flex_none, (), Style& s = style_of(); s.layout.grow = 0; s.layout.shrink = 0;)
    KIT_SETTER(D, items, (AlignItems a), Style& s = style_of(); s.layout.align_items = a;)
    KIT_SETTER(D, items_start, (), items(AlignItems::Start))
    KIT_SETTER(D, items_center, (), items(AlignItems::Center))
    KIT_SETTER(D, items_end, (), items(AlignItems::End))
    KIT_SETTER(D, self_align, (AlignItems a), Style& s = style_of(); s.layout.align_self = a;)
    KIT_SETTER(D, justify, (JustifyContent j), Style& s = style_of(); s.layout.justify = j;)
    KIT_SETTER(D, justify_center, (), justify(JustifyContent::Center))
    KIT_SETTER(D, justify_between, (), justify(JustifyContent::SpaceBetween))
    KIT_SETTER(D, justify_end, (), justify(JustifyContent::End))

    // Paint.
    KIT_SETTER(D, bg, (Hsla c), Style& s = style_of(); s.background = solid(c);)
    KIT_SETTER(D, bg, (Background b), Style& s = style_of(); s.background = b;)
    KIT_SETTER(D, border, (float w), Style& s = style_of(); s.layout.border = Edges<float>::all(w);)
    KIT_SETTER(D, border_edges, (Edges<float> w), Style& s = style_of(); s.layout.border = w;)
    KIT_SETTER(D, border_color, (Hsla c), Style& s = style_of(); s.border_color = c;)
    KIT_SETTER(D, rounded, (Length r), Style& s = style_of(); s.radii = Corners<Length>::all(r);)
    KIT_SETTER(D, rounded_corners, (Corners<Length> r), Style& s = style_of(); s.radii = r;)
    KIT_SETTER(D, shadow, (std::vector<BoxShadow> v), Style& s = style_of(); s.shadows = std::move(v);)
    KIT_SETTER(D, opacity, (float o), Style& s = style_of(); s.opacity = o;)

    // Text handed down to everything inside.
    KIT_SETTER(D, font_family, (std::string f), Style& s = style_of(); s.text.family = std::move(f);)
    KIT_SETTER(D, font_weight, (int w), Style& s = style_of(); s.text.weight = w;)
    KIT_SETTER(D, italic, (), Style& s = style_of(); s.text.style = FontStyle::Italic;)
    KIT_SETTER(D, text_size, (AbsoluteLength v), Style& s = style_of(); s.text.size = v;)
    KIT_SETTER(D, text_size, (float v), text_size(abs_px(v)))
    KIT_SETTER(D, line_height, (LineHeight v), Style& s = style_of(); s.text.line_height = v;)
    KIT_SETTER(D, text_color, (Hsla c), Style& s = style_of(); s.text.color = c;)
    // At most `lines` lines: a longer text ends in an ellipsis after the last character that
    // fits, and a word wider than a line breaks where it must.
    KIT_SETTER(D, line_clamp, (std::size_t lines), Style& s = style_of(); s.text.line_clamp = lines;)

    // Wraps this element in an animation (see animation.h): animator(D, eased progress) -> D.
    template <class F>
    AnimationElement<D> with_animation(ElementId id, Animation animation, F animator);

    // Any change the setters above do not offer.
    template <class F>
    D& style_with(F&& f) & {
        f(style_of());
        return self();
    }
    template <class F>
    D style_with(F&& f) && {
        f(style_of());
        return std::move(self());
    }

private:
    D& self() { return static_cast<D&>(*this); }
    Style& style_of() { return self().style(); }
};

// A style change applied on top of an element's own style (hover, pressed, animation).
class StyleRefinement : public Styled<StyleRefinement> {
public:
    explicit StyleRefinement(Style& target) : target_(&target) {}
    Style& style() { return *target_; }

private:
    Style* target_;
};

}  // namespace kit
