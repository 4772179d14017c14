// Each tile of the sheet drawn once per layer into a picture, from exactly its runs (the same
// 0.02 px overlap, the layer's fogged colours), at the size its sprites have on screen. A frame
// then draws every sprite as its tile's picture, turned about the sprite's centre: one image
// draw per sprite instead of filling thousands of triangles.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "drift/tiles.h"

namespace vorn {

class DriftPictures {
public:
    // The picture of `sprites[sprite]` (its blink tile when `blink`) in layer `layer`, one
    // sheet pixel being `picture_px` pixels of the picture. Square and centred on the tile's
    // centre; its device pixel ratio is `picture_dpr`, so that it draws at its logical size.
    // Pictures of a layer are kept until the layer's size on screen changes.
    const QImage& get(int layer, const std::vector<DriftSprite>& sprites, std::uint32_t sprite,
                      bool blink, float picture_px, float picture_dpr);

private:
    struct Layer {
        float picture_px = 0;
        float picture_dpr = 0;
        std::vector<QImage> pictures;  // 2 per sprite: normal, blink; null until drawn
    };
    Layer layers_[3];
};

// A tile's picture: `picture_px` pixels a sheet pixel, colours fogged by `weight`.
QImage draw_tile_picture(const Tile& tile, float picture_px, float weight);

}  // namespace vorn
