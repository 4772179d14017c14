// The palette against its table: every colour's 8-bit value and the HSLA it must convert to.
#include "theme/palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::theme {
namespace {

struct Row {
    const char* name;
    kit::Hsla colour;
    std::uint8_t r, g, b, a;
    kit::Hsla hsla;  // as the table writes it
};

TEST(Palette, EveryColourIsItsEightBitValueConvertedBySinglePrecisionRule) {
    using namespace palette;
    const Row rows[] = {
        {"window_bg", window_bg, 14, 17, 23, 255, {0.6111111f, 0.2432432f, 0.07254902f, 1}},
        {"navy", navy, 7, 8, 12, 255, {0.6333333f, 0.2631579f, 0.0372549f, 1}},
        {"navy 140",
         with_alpha8(navy, 140),
         7,
         8,
         12,
         140,
         {0.6333333f, 0.2631579f, 0.0372549f, 0.5490196f}},
        {"navy 184",
         with_alpha8(navy, 184),
         7,
         8,
         12,
         184,
         {0.6333333f, 0.2631579f, 0.0372549f, 0.7215686f}},
        {"navy 219",
         with_alpha8(navy, 219),
         7,
         8,
         12,
         219,
         {0.6333333f, 0.2631579f, 0.0372549f, 0.8588235f}},
        {"navy 179",
         with_alpha8(navy, 179),
         7,
         8,
         12,
         179,
         {0.6333333f, 0.2631579f, 0.0372549f, 0.7019608f}},
        {"card_bg", card_bg, 10, 12, 18, 214, {0.625f, 0.2857143f, 0.05490196f, 0.8392157f}},
        {"menu_bg", menu_bg, 10, 12, 18, 240, {0.625f, 0.2857143f, 0.05490196f, 0.9411765f}},
        {"dim_surface",
         dim_surface,
         8,
         10,
         14,
         209,
         {0.6111111f, 0.2727273f, 0.04313726f, 0.8196079f}},
        {"cream", cream, 242, 239, 232, 255, {0.1166667f, 0.2777778f, 0.9294118f, 1}},
        {"secondary", secondary, 70, 74, 86, 97, {0.625f, 0.1025641f, 0.3058824f, 0.3803922f}},
        {"secondary_hover",
         secondary_hover,
         110,
         114,
         126,
         117,
         {0.625f, 0.0677966f, 0.4627451f, 0.4588235f}},
        {"error_red", error_red, 239, 93, 79, 255, {0.014583333f, 0.8333333f, 0.62352943f, 1}},
        {"white", white, 255, 255, 255, 255, {0, 0, 1, 1}},
        {"text_secondary", text_secondary, 255, 255, 255, 179, {0, 0, 1, 0.7019608f}},
        {"text_muted", text_muted, 255, 255, 255, 107, {0, 0, 1, 0.41960785f}},
        {"hairline", hairline, 255, 255, 255, 36, {0, 0, 1, 0.14117648f}},
        {"field_hover", field_hover, 255, 255, 255, 51, {0, 0, 1, 0.2f}},
        {"titlebar_hover", titlebar_hover, 255, 255, 255, 26, {0, 0, 1, 0.10196079f}},
        {"row_hover", row_hover, 255, 255, 255, 20, {0, 0, 1, 0.078431375f}},
        {"primary_label",
         primary_label,
         17,
         19,
         24,
         255,
         {0.61904758f, 0.17073169f, 0.08039216f, 1}},
        {"accent_blue 85",
         with_alpha8(accent_blue, 85),
         94,
         200,
         255,
         85,
         {0.5569358f, 1, 0.6843137f, 0.33333334f}},
        {"accent_blue 140",
         with_alpha8(accent_blue, 140),
         94,
         200,
         255,
         140,
         {0.5569358f, 1, 0.6843137f, 0.54901963f}},
        {"accent_blue 0",
         with_alpha8(accent_blue, 0),
         94,
         200,
         255,
         0,
         {0.5569358f, 1, 0.6843137f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(row.colour.h, row.hsla.h);
        EXPECT_FLOAT_EQ(row.colour.s, row.hsla.s);
        EXPECT_FLOAT_EQ(row.colour.l, row.hsla.l);
        EXPECT_FLOAT_EQ(row.colour.a, row.hsla.a);
        // Converting while building an element gives exactly the named colour.
        EXPECT_EQ(kit::to_hsla(kit::rgba8(row.r, row.g, row.b, row.a)), row.colour);
    }
    EXPECT_EQ(palette::drift_fog, (Rgb8{22, 29, 44}));
}

TEST(Palette, HueCoversEverySectorOfTheTurn) {
    // Pure and mixed colours whose largest channel is each of red, green and blue, including a
    // red-led hue that must wrap to the end of the turn.
    struct Case {
        std::uint8_t r, g, b;
        float h;
    };
    const Case cases[] = {{255, 0, 0, 0},           {255, 255, 0, 1.f / 6},
                          {0, 255, 0, 2.f / 6},     {0, 255, 255, 3.f / 6},
                          {0, 0, 255, 4.f / 6},     {255, 0, 255, 5.f / 6},
                          {255, 0, 1, 0.99934641f}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const kit::Hsla ours = hsla8(c.r, c.g, c.b);
        EXPECT_FLOAT_EQ(ours.h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

}  // namespace
}  // namespace vorn::theme
