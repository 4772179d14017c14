// Tile pictures.
#include "drift/pictures.h"

#include <cmath>

#include "drift/paint.h"
#include "drift/placement.h"
#include "kit/path.h"
#include "kit/window.h"

namespace vorn {

kit::Picture draw_tile_picture(kit::Window& window, const Tile& tile, float px, float scale,
                               float weight) {
    // The tile spans 16 sheet pixels and the overlap; one device pixel more on each side leaves
    // room for the antialiased edge, and keeps the border transparent for smooth sampling.
    const float side = (std::ceil((16 + 2 * drift_run_overlap) * px * scale) + 2) / scale;
    // Run rectangles are relative to the tile's centre, so they are offset by half the side.
    const float centre = side / 2;
    return window.record_picture({side, side}, scale, [&] {
        for (const RunColour& colour : tile) {
            // One path per colour, each run a closed rectangle subpath, painted in a single call
            // with the fogged colour.
            kit::Path path;
            for (const DriftRun& run : colour.runs) {
                const DriftRect r = drift_run_rect(run);
                path.move_to({centre + r.x0 * px, centre + r.y0 * px});
                path.line_to({centre + r.x1 * px, centre + r.y0 * px});
                path.line_to({centre + r.x1 * px, centre + r.y1 * px});
                path.line_to({centre + r.x0 * px, centre + r.y1 * px});
                path.close();
            }
            window.paint_path(path, drift_fogged(colour.rgb, weight));
        }
    });
}

const kit::Picture& DriftPictures::get(kit::Window& window, int layer_index,
                                       const std::vector<DriftSprite>& sprites,
                                       std::uint32_t sprite, bool blink, float px, float scale) {
    Layer& layer = layers_[layer_index];
    // A change in px, scale or the number of sprites clears the whole layer, since each picture's
    // size or index depends on them; the pictures are then redrawn as they are asked for.
    if (layer.px != px || layer.scale != scale || layer.pictures.size() != 2 * sprites.size()) {
        layer.px = px;
        layer.scale = scale;
        layer.pictures.assign(2 * sprites.size(), kit::Picture());
    }
    // Index 2·sprite holds the normal tile and 2·sprite+1 the blink tile: sprite 3 blinking is
    // index 7.
    kit::Picture& picture = layer.pictures[2 * sprite + (blink ? 1 : 0)];
    if (picture.empty()) {
        const DriftSprite& s = sprites[sprite];
        picture = draw_tile_picture(window, blink ? s.blink : s.normal, px, scale,
                                    drift_layers[std::size_t(layer_index)].weight);
    }
    // The reference stays valid until a later get for this layer with another px, scale or sprite
    // count reassigns its pictures.
    return picture;
}

}  // namespace vorn
