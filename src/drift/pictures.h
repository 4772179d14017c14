// Each tile of the sheet drawn once per layer into a picture, from exactly its runs (the same
// 0.02 px overlap, the layer's fogged colours), at the size its sprites have on screen. A frame
// then draws every sprite as its tile's picture, turned about the sprite's centre: one picture
// draw per sprite instead of filling thousands of triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "drift/tiles.h"
#include "kit/picture.h"

namespace kit {
class Window;
}

namespace vorn {

class DriftPictures {
public:
    // The picture of `sprites[sprite]` (its blink tile when `blink`) in layer `layer`, one
    // sheet pixel being `px` logical pixels, recorded at `scale` device pixels a logical pixel.
    // Square and centred on the tile's centre. Pictures of a layer are kept until the layer's
    // size on screen changes.
    const kit::Picture& get(kit::Window& window, int layer, const std::vector<DriftSprite>& sprites,
                            std::uint32_t sprite, bool blink, float px, float scale);

private:
    struct Layer {
        float px = 0;
        float scale = 0;
        std::vector<kit::Picture> pictures;  // 2 per sprite: normal, blink; empty until drawn
    };
    Layer layers_[3];
};

// A tile's picture: `px` logical pixels a sheet pixel at `scale`, colours fogged by `weight`.
kit::Picture draw_tile_picture(kit::Window& window, const Tile& tile, float px, float scale,
                               float weight);

}  // namespace vorn
