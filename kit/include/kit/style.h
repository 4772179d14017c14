// What an element looks like: its box in the flex layout, its paint and the text style it
// hands down to the text inside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kit/color.h"
#include "kit/geometry.h"
#include "kit/length.h"

namespace kit {

enum class Display : unsigned char { Block, Flex };
enum class Position : unsigned char { Relative, Absolute };
enum class FlexDirection : unsigned char { Row, Column };
enum class AlignItems : unsigned char { Start, End, Center, Stretch };
enum class JustifyContent : unsigned char { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Overflow : unsigned char { Visible, Hidden };

// The part of a style that the layout reads. Sizes are border-box sizes.
struct LayoutStyle {
    Display display = Display::Block;
    Position position = Position::Relative;
    FlexDirection direction = FlexDirection::Row;
    Overflow overflow_x = Overflow::Visible;
    Overflow overflow_y = Overflow::Visible;
    Length width, height;
    Length min_width, min_height;
    Length max_width, max_height;
    Edges<Length> margin = Edges<Length>::all(px(0));
    Edges<Length> padding = Edges<Length>::all(px(0));
    Edges<float> border;
    // Absolute: distances from the parent's padding box; relative: an offset from the place
    // the flow gives.
    Edges<Length> inset;
    Length gap_x = px(0), gap_y = px(0);
    float grow = 0;
    float shrink = 1;
    Length basis;
    std::optional<AlignItems> align_items;
    std::optional<AlignItems> align_self;
    JustifyContent justify = JustifyContent::Start;
};

struct GradientStop {
    Hsla color;
    float position = 0;  // fraction of the gradient line
};

// Angle in degrees: 0 points to the top, 90 to the right; colours mix in sRGB.
struct LinearGradient {
    float angle = 180;
    GradientStop from;
    GradientStop to;
};

struct Background {
    enum class Kind : unsigned char { Solid, Linear };
    Kind kind = Kind::Solid;
    Hsla color;
    LinearGradient gradient;
};

inline Background solid(Hsla c) { return {Background::Kind::Solid, c, {}}; }
inline Background linear_gradient(float angle, GradientStop from, GradientStop to) {
    return {Background::Kind::Linear, {}, {angle, from, to}};
}

struct BoxShadow {
    Hsla color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;
};

enum class FontStyle : unsigned char { Normal, Italic };

// The resolved text style of a piece of text.
struct TextStyle {
    std::string family;
    int weight = 400;
    FontStyle style = FontStyle::Normal;
    AbsoluteLength size = abs_rems(1);
    LineHeight line_height;
    Hsla color = black();
    // At most this many lines, the last one cut with an ellipsis; 0: no limit.
    std::size_t line_clamp = 0;
};

// Overrides handed down the tree; unset fields are inherited.
struct TextStyleRefinement {
    std::optional<std::string> family;
    std::optional<int> weight;
    std::optional<FontStyle> style;
    std::optional<AbsoluteLength> size;
    std::optional<LineHeight> line_height;
    std::optional<Hsla> color;
    std::optional<std::size_t> line_clamp;

    bool empty() const {
        return !family && !weight && !style && !size && !line_height && !color && !line_clamp;
    }
    void apply_to(TextStyle& t) const;
    void refine(const TextStyleRefinement& over);
};

// Everything an element can be styled with.
struct Style {
    LayoutStyle layout;
    std::optional<Background> background;
    std::optional<Hsla> border_color;
    Corners<Length> radii = Corners<Length>::all(px(0));
    std::vector<BoxShadow> shadows;
    float opacity = 1;
    TextStyleRefinement text;
};

}  // namespace kit
