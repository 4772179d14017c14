// The launcher's colours. Each is written as 8-bit sRGB with an alpha in 255ths and held as the
// HSLA the UI takes, converted at compile time by the same single-precision rule as
// kit::to_hsla, so a colour named here equals one converted while building an element.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kit/color.h"

namespace vorn::theme {

// r, g, b, a in 0..255 to HSLA (hue a fraction of a turn), all arithmetic in single precision.
constexpr kit::Hsla hsla8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                          std::uint8_t a8 = 255) {
    const float r = r8 / 255.f, g = g8 / 255.f, b = b8 / 255.f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;
    const float l = (max + min) * 0.5f;
    float s = 0;
    if (l != 0 && l != 1) s = l < 0.5f ? delta / (2 * l) : delta / (2 - 2 * l);
    float h = 0;
    if (delta != 0) {
        if (max == r) {
            // (g - b) / delta lies in -1..1, where taking it modulo 6 changes nothing.
            float sector = (g - b) / delta;
            if (sector < 0) sector += 6;
            h = sector / 6;
        } else if (max == g) {
            h = ((b - r) / delta + 2) / 6;
        } else {
            h = ((r - g) / delta + 4) / 6;
        }
    }
    return {h, s, l, a8 / 255.f};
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

inline constexpr kit::Hsla window_bg = hsla8(14, 17, 23);
// Veils and the home rail, always at an alpha of its own (with_alpha8).
inline constexpr kit::Hsla navy = hsla8(7, 8, 12);
inline constexpr kit::Hsla card_bg = hsla8(10, 12, 18, 214);
inline constexpr kit::Hsla menu_bg = hsla8(10, 12, 18, 240);
inline constexpr kit::Hsla dim_surface = hsla8(8, 10, 14, 209);
inline constexpr kit::Hsla cream = hsla8(242, 239, 232);
inline constexpr kit::Hsla secondary = hsla8(70, 74, 86, 97);
inline constexpr kit::Hsla secondary_hover = hsla8(110, 114, 126, 117);
inline constexpr kit::Hsla error_red = hsla8(239, 93, 79);
inline constexpr kit::Hsla white = hsla8(255, 255, 255);
inline constexpr kit::Hsla text_secondary = hsla8(255, 255, 255, 179);
inline constexpr kit::Hsla text_muted = hsla8(255, 255, 255, 107);
inline constexpr kit::Hsla hairline = hsla8(255, 255, 255, 36);
inline constexpr kit::Hsla field_hover = hsla8(255, 255, 255, 51);
inline constexpr kit::Hsla titlebar_hover = hsla8(255, 255, 255, 26);
inline constexpr kit::Hsla row_hover = hsla8(255, 255, 255, 20);
inline constexpr kit::Hsla primary_label = hsla8(17, 19, 24);
// Selection at alpha 85, the progress sheen from alpha 0 to 140 (with_alpha8).
inline constexpr kit::Hsla accent_blue = hsla8(94, 200, 255);
inline constexpr Rgb8 drift_fog{22, 29, 44};

}  // namespace palette
}  // namespace vorn::theme
