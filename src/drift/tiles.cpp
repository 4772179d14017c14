// Turning the sprite sheet into runs.
#include "drift/tiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vorn/embedded.h"

namespace vorn {

namespace {

constexpr int kTile = 16;
constexpr std::size_t kSheetMemoryLimit = 536'870'912;

// The four bytes (R, G, B, A) of pixel (x, y).
const std::uint8_t* pixel_at(const kit::RgbaImage& image, int x, int y) {
    return image.pixels.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
}

bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 4) == 0;
}

[[noreturn]] void stop(const char* what_should_hold) {
    std::fprintf(stderr, "%s\n", what_should_hold);
    std::abort();
}

}  // namespace

// Each row is split into maximal runs of identical RGBA bytes, so runs of the same colour at two
// alphas stay apart but join one RunColour keyed by RGB alone. Example: pixels a, a, a, then a at
// alpha 127 give {0, y, 3}, and the fourth run is skipped.
Tile drift_tile_runs(const kit::RgbaImage& image, int col, int row) {
    Tile tile;
    const int left = kTile * col, top = kTile * row;
    for (int y = 0; y < kTile; ++y) {
        int x = 0;
        while (x < kTile) {
            const std::uint8_t* p = pixel_at(image, left + x, top + y);
            // end is exclusive and stops at the tile's edge, so a run never reaches into the next
            // cell.
            int end = x + 1;
            while (end < kTile && same_pixel(pixel_at(image, left + end, top + y), p)) ++end;
            if (p[3] >= 128) {
                const std::array<std::uint8_t, 3> rgb{p[0], p[1], p[2]};
                auto colour = std::find_if(tile.begin(), tile.end(),
                                           [&](const RunColour& c) { return c.rgb == rgb; });
                // A colour not seen before is appended, which keeps colours in first-met order.
                if (colour == tile.end()) colour = tile.insert(tile.end(), RunColour{rgb, {}});
                colour->runs.push_back({std::uint8_t(x), std::uint8_t(y), std::uint8_t(end - x)});
            }
            // Advancing past the run even when it was dropped keeps transparent pixels from being
            // rescanned.
            x = end;
        }
    }
    return tile;
}

std::vector<DriftSprite> load_drift_texture() {
    auto image = kit::decode_png_rgba8(embedded::dorvs_png, kSheetMemoryLimit);
    // Row 1 holds the closed eyes: a sheet too short for it is as broken as one that does not
    // decode.
    if (!image || image->height < 2 * kTile) stop("assets/dorvs.png is a PNG");
    std::vector<DriftSprite> sprites;
    // Integer division ignores a partial trailing column narrower than 16 pixels.
    const int columns = image->width / kTile;
    sprites.reserve(std::size_t(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c)
        sprites.push_back({drift_tile_runs(*image, c, 0), drift_tile_runs(*image, c, 1)});
    return sprites;
}

const std::vector<DriftSprite>& drift_sprites() {
    // The function-local static is built on the first call only, and every later call returns that
    // same vector.
    static const std::vector<DriftSprite> sprites = load_drift_texture();
    return sprites;
}

}  // namespace vorn
