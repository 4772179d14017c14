// Where the sprites are: spread at the start, a new place and face for each crossing, and the
// layer's fills gathered by colour and scaled to the canvas.
#include "drift/placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drift/hash.h"
#include "drift/paint.h"

namespace vorn {
namespace {

TEST(DriftPlacement, AtTimeZeroSpritesAreSpreadOverTheWholeHeight) {
    // Each quarter of the window's height holds sprite centres, and every slot is in its
    // first crossing at the phase its hash gives.
    int per_quarter[4] = {};
    for (std::uint32_t i = 0; i < drift_slots; ++i) {
        const DriftLayer& layer = drift_layers[i % 3];
        const DriftPlacement at = drift_place(layer, i, 0, 12);
        EXPECT_EQ(at.crossing, 0u);
        EXPECT_EQ(at.sprite, i % 12);
        const float span = 2 * layer.size + drift_design_height;
        EXPECT_FLOAT_EQ(at.y,
                        layer.size + drift_design_height - drift::unit(drift::mix(i, 0)) * span);
        if (at.y >= 0 && at.y < drift_design_height)
            ++per_quarter[int(at.y / (drift_design_height / 4))];
    }
    for (int q = 0; q < 4; ++q) EXPECT_GE(per_quarter[q], 2) << "quarter " << q;
}

TEST(DriftPlacement, LeavingTheTopStartsANewCrossingBelowWithANewPlaceAndFace) {
    const DriftLayer& layer = drift_layers[2];
    const std::uint32_t slot = 8;
    const float span = 2 * layer.size + drift_design_height;
    // The moment the slot's phase reaches one full crossing.
    const float leave = (span - drift::unit(drift::mix(slot, 0)) * span) / layer.speed;
    const DriftPlacement before = drift_place(layer, slot, leave - 0.05f, 12);
    const DriftPlacement after = drift_place(layer, slot, leave + 0.05f, 12);
    EXPECT_EQ(before.crossing, 0u);
    EXPECT_EQ(after.crossing, 1u);
    EXPECT_NEAR(before.y, -layer.size, 2);
    EXPECT_NEAR(after.y, layer.size + drift_design_height, 2);
    EXPECT_FLOAT_EQ(before.x, drift::unit(drift::mix(slot, 1)) * 1200);
    EXPECT_FLOAT_EQ(after.x, drift::unit(drift::mix(slot, 8)) * 1200);
    EXPECT_EQ(before.sprite, 8u);
    EXPECT_EQ(after.sprite, (8u + 5) % 12);
}

TEST(DriftPlacement, BlinksForAFractionOfASecondOncePerPeriod) {
    const DriftLayer& layer = drift_layers[0];
    const std::uint32_t slot = 3;
    const float period = 3 + 4 * drift::unit(drift::mix(slot, 4));
    // Sample a few periods finely: closed for 0.14 s of each.
    int closed = 0, samples = 0;
    for (float t = 0; t < 3 * period; t += 0.01f, ++samples)
        closed += drift_place(layer, slot, t, 12).blink;
    EXPECT_NEAR(closed * 0.01f, 3 * 0.14f, 0.05f);
    EXPECT_GT(samples, 0);
}

// Two faces sharing a colour, so the layer's fills can be counted.
std::vector<DriftSprite> two_faces() {
    const RunColour red{{255, 0, 0}, {{0, 0, 16}}};
    const RunColour blue{{0, 0, 255}, {{3, 4, 2}}};
    return {{{red, blue}, {red}}, {{blue, red}, {blue}}};
}

TEST(DriftFills, OnePathPerColourPerLayerInFirstSeenOrderMixedTowardTheFog) {
    const auto sprites = two_faces();
    for (int layer = 0; layer < 3; ++layer) {
        const auto fills = drift_layer_fills(layer, 1.5f, {{0, 0}, {960, 600}}, sprites);
        ASSERT_EQ(fills.size(), 2u);
        // The first colour is the first one of the layer's first slot's tile.
        const DriftPlacement first =
            drift_place(drift_layers[std::size_t(layer)], std::uint32_t(layer), 1.5f, 2);
        const DriftSprite& sprite = sprites[first.sprite];
        EXPECT_EQ(fills[0].rgb, (first.blink ? sprite.blink : sprite.normal)[0].rgb);
        EXPECT_NE(fills[0].rgb, fills[1].rgb);
        const DriftFill& red_fill = fills[0].rgb[0] == 255 ? fills[0] : fills[1];
        const float w = drift_layers[std::size_t(layer)].weight;
        const kit::Rgba red = kit::to_rgba(red_fill.colour);
        EXPECT_NEAR(red.r, w + (1 - w) * 22 / 255.f, 1e-5f);
        EXPECT_NEAR(red.g, (1 - w) * 29 / 255.f, 1e-5f);
        EXPECT_NEAR(red.b, (1 - w) * 44 / 255.f, 1e-5f);
        EXPECT_EQ(red.a, 1);
    }
}

TEST(DriftFills, ScaleWithTheCanvasWidthFromItsOrigin) {
    const auto sprites = two_faces();
    const auto design = drift_layer_fills(1, 7.25f, {{0, 0}, {1200, 50}}, sprites);
    const auto half = drift_layer_fills(1, 7.25f, {{10, 20}, {600, 999}}, sprites);
    ASSERT_EQ(design.size(), half.size());
    for (std::size_t f = 0; f < design.size(); ++f) {
        const auto& a = design[f].path.commands();
        const auto& b = half[f].path.commands();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k].verb == kit::Path::Verb::Close) continue;
            EXPECT_NEAR(b[k].point.x, 10 + a[k].point.x / 2, 1e-3f);
            EXPECT_NEAR(b[k].point.y, 20 + a[k].point.y / 2, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace vorn
