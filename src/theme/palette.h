// The launcher's colours. Each is written as 8-bit sRGB with an alpha in 255ths and held as the
// HSLA the UI takes, converted once by kit::to_hsla, so a colour named here equals one converted
// while building an element.
#pragma once

#include <cstdint>

#include "kit/color.h"

namespace vorn::theme {

// r, g, b, a in 0..255 to HSLA by the kit's single-precision rule.
inline kit::Hsla hsla8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return kit::to_hsla(kit::rgba8(r, g, b, a));
}

// The same colour at an alpha in 255ths.
constexpr kit::Hsla with_alpha8(kit::Hsla c, std::uint8_t a8) {
    return {c.h, c.s, c.l, a8 / 255.f};
}

// The colour the drifting sprites fade into: its channels are used over 255, never as HSLA.
struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

namespace palette {

inline const kit::Hsla window_bg = hsla8(14, 17, 23);
// Veils and the home rail, always at an alpha of its own (with_alpha8).
inline const kit::Hsla navy = hsla8(7, 8, 12);
inline const kit::Hsla card_bg = hsla8(10, 12, 18, 214);
inline const kit::Hsla menu_bg = hsla8(10, 12, 18, 240);
inline const kit::Hsla dim_surface = hsla8(8, 10, 14, 209);
inline const kit::Hsla cream = hsla8(242, 239, 232);
inline const kit::Hsla secondary = hsla8(70, 74, 86, 97);
inline const kit::Hsla secondary_hover = hsla8(110, 114, 126, 117);
inline const kit::Hsla error_red = hsla8(239, 93, 79);
inline const kit::Hsla white = hsla8(255, 255, 255);
inline const kit::Hsla text_secondary = hsla8(255, 255, 255, 179);
inline const kit::Hsla text_muted = hsla8(255, 255, 255, 107);
inline const kit::Hsla hairline = hsla8(255, 255, 255, 36);
inline const kit::Hsla field_hover = hsla8(255, 255, 255, 51);
inline const kit::Hsla titlebar_hover = hsla8(255, 255, 255, 26);
inline const kit::Hsla row_hover = hsla8(255, 255, 255, 20);
inline const kit::Hsla primary_label = hsla8(17, 19, 24);
// Selection at alpha 85, the progress sheen from alpha 0 to 140 (with_alpha8).
inline const kit::Hsla accent_blue = hsla8(94, 200, 255);
inline constexpr Rgb8 drift_fog{22, 29, 44};

}  // namespace palette
}  // namespace vorn::theme
