// The two type families and the text and icon builders every view draws with.
#pragma once

#include <string>
#include <string_view>

#include "kit/color.h"
#include "kit/div.h"
#include "kit/svg.h"

namespace vorn::theme {

// Registered at start-up from the built-in fonts: "Barlow" 500 and 600, "Barlow Condensed" 600
// and 700. The window's root sets the regular family for everything below it.
inline constexpr std::string_view family_regular = "Barlow";
inline constexpr std::string_view family_condensed = "Barlow Condensed";

// The text in the display style: condensed, weight 600, `size` px; colour and line height
// inherited. Callers needing another weight override it on the returned box.
kit::Div display_text(std::string text, float size);

// The text in the body style: regular, weight 500, `size` px, line height 1.4 × size.
kit::Div body_text(std::string text, float size = 16);

// The built-in SVG at `path`, size × size px, never stretched or shrunk, drawn in one colour.
kit::Svg glyph(std::string path, float size, kit::Hsla colour);

}  // namespace vorn::theme
