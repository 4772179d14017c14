// Runs of equal pixels: where a run ends, which pixels count, the order of colours, and the
// real sheet.
#include "drift/tiles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// A transparent image of `columns` × `rows` tiles.
kit::RgbaImage blank(int columns, int rows) {
    kit::RgbaImage image;
    image.width = 16 * columns;
    image.height = 16 * rows;
    image.pixels.assign(std::size_t(image.width) * std::size_t(image.height) * 4, 0);
    return image;
}

void put(kit::RgbaImage& image, int x, int y, Rgba p) {
    std::uint8_t* at =
        image.pixels.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
    at[0] = p.r, at[1] = p.g, at[2] = p.b, at[3] = p.a;
}

void fill(kit::RgbaImage& image, int x0, int x1, int y, Rgba p) {
    for (int x = x0; x < x1; ++x) put(image, x, y, p);
}

TEST(DriftTileRuns, RunsEndAtAnyChangedByteAndHalfTransparentPixelsAreDropped) {
    kit::RgbaImage image = blank(1, 2);
    const Rgba a{200, 40, 10, 255};
    fill(image, 0, 3, 0, a);                   // a run of 3
    put(image, 3, 0, {200, 40, 10, 127});      // alpha 127: never drawn
    put(image, 4, 0, {200, 40, 10, 128});      // alpha 128: drawn, a run of its own
    fill(image, 5, 7, 0, {200, 40, 11, 255});  // one byte of blue differs: a new colour
    fill(image, 7, 16, 0, a);                  // a run reaching the tile's edge
    put(image, 0, 1, {9, 9, 9, 255});          // second colour met, on the next row
    fill(image, 1, 3, 1, {200, 40, 10, 200});  // a's rgb at another alpha: same colour
    fill(image, 0, 16, 15, a);                 // the whole last row
    fill(image, 0, 16, 16, {1, 2, 3, 255});    // the tile below must not leak in

    const Tile tile = drift_tile_runs(image, 0, 0);
    const Tile expected{
        {{200, 40, 10}, {{0, 0, 3}, {4, 0, 1}, {7, 0, 9}, {1, 1, 2}, {0, 15, 16}}},
        {{200, 40, 11}, {{5, 0, 2}}},
        {{9, 9, 9}, {{0, 1, 1}}},
    };
    EXPECT_EQ(tile, expected);
}

TEST(DriftTileRuns, ReadsTheCellAtItsColumnAndRow) {
    kit::RgbaImage image = blank(3, 2);
    put(image, 2 * 16 + 5, 16 + 9, {1, 2, 3, 255});
    fill(image, 16, 32, 16, {4, 5, 6, 255});
    EXPECT_EQ(drift_tile_runs(image, 2, 1), (Tile{{{1, 2, 3}, {{5, 9, 1}}}}));
    EXPECT_EQ(drift_tile_runs(image, 1, 1), (Tile{{{4, 5, 6}, {{0, 0, 16}}}}));
    EXPECT_TRUE(drift_tile_runs(image, 0, 0).empty());
}

TEST(DriftSheet, HasTwelveFacesWithOpenAndClosedEyes) {
    const std::vector<DriftSprite> sprites = load_drift_texture();
    ASSERT_EQ(sprites.size(), 12u);
    for (const DriftSprite& sprite : sprites) {
        EXPECT_FALSE(sprite.normal.empty());
        EXPECT_FALSE(sprite.blink.empty());
        EXPECT_NE(sprite.normal, sprite.blink);
        for (const Tile* tile : {&sprite.normal, &sprite.blink}) {
            for (const RunColour& colour : *tile) {
                for (const DriftRun& run : colour.runs) {
                    EXPECT_GE(run.len, 1);
                    EXPECT_LE(run.x + run.len, 16);
                    EXPECT_LT(run.y, 16);
                }
            }
        }
    }
    EXPECT_EQ(&drift_sprites(), &drift_sprites());
    EXPECT_EQ(drift_sprites().size(), 12u);
}

}  // namespace
}  // namespace vorn
