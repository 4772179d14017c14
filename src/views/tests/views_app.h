// A kit application as the launcher sets it up for drawing: the built-in icons as its asset
// source and the four built-in fonts registered.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <functional>
#include <span>

#include "kit/harness.h"
#include "kit/kit.h"
#include "theme/fonts.h"
#include "views/assets.h"

namespace vorn::views::testing {

class ViewsApp : public kit::App {
public:
    ViewsApp()
        : kit::App([assets = Assets{}](std::string_view path) { return assets.load(path); }) {
        std::array<std::span<const std::uint8_t>, 4> fonts;
        const auto builtin = theme::builtin_fonts();
        for (std::size_t i = 0; i < fonts.size(); ++i) fonts[i] = builtin[i].bytes;
        EXPECT_TRUE(register_fonts(fonts));
    }
};

inline kit::Pixel pixel_of(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()),
            std::uint8_t(c.alpha())};
}

// The pixel of `area` (in image pixels) that scores highest, as a colour; a black one when the
// area is empty.
inline kit::Pixel best_pixel(const QImage& image, kit::Bounds area,
                             const std::function<int(kit::Pixel)>& score) {
    kit::Pixel best{};
    int best_score = std::numeric_limits<int>::min();
    for (int y = int(area.top()); y < int(area.bottom()); ++y) {
        for (int x = int(area.left()); x < int(area.right()); ++x) {
            const kit::Pixel p = pixel_of(image, x, y);
            if (score(p) > best_score) best_score = score(p), best = p;
        }
    }
    return best;
}

inline int brightness(kit::Pixel p) {
    return p.r + p.g + p.b;
}

}  // namespace vorn::views::testing
