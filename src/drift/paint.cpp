// The drift's two ways of painting: filled paths, and tile pictures under each sprite's turn.
#include "drift/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drift/pictures.h"
#include "drift/placement.h"
#include "kit/transform.h"
#include "kit/window.h"
#include "theme/palette.h"

namespace vorn {

DriftRect drift_run_rect(const DriftRun& run) {
    // Subtracting 8 puts the run relative to the tile's centre. A run with x 3, y 5 and len 4
    // gives x from -5.02 to -0.98 and y from -3.02 to -1.98.
    return {float(run.x) - 8 - drift_run_overlap, float(run.y) - 8 - drift_run_overlap,
            float(run.x + run.len) - 8 + drift_run_overlap,
            float(run.y + 1) - 8 + drift_run_overlap};
}

kit::Hsla drift_fogged(std::array<std::uint8_t, 3> rgb, float weight) {
    const theme::Rgb8 fog = theme::palette::drift_fog;
    const auto mixed = [weight](std::uint8_t own, std::uint8_t fog) {
        // A linear mix per channel in 0..1. At weight 0.35, an own value of 255 against a fog of 0
        // gives 0.35; alpha is always 1.
        return own / 255.f * weight + (1 - weight) * (fog / 255.f);
    };
    return kit::to_hsla({mixed(rgb[0], fog.r), mixed(rgb[1], fog.g), mixed(rgb[2], fog.b), 1});
}

namespace {

// Pictures are drawn at twice the device resolution: resampled under a turn, their edges then
// stay about as sharp as a path's (half the difference of pictures at the device resolution).
constexpr float kSupersample = 2;

// Every sprite of a layer that shows a face: its tile, centre on screen and turn.
template <class F>
void for_each_sprite(int layer_index, float time, kit::Bounds bounds,
                     const std::vector<DriftSprite>& sprites, F f) {
    // With no sprites there is nothing to choose from, and the `% sprites` in drift_place would
    // divide by zero.
    if (sprites.empty()) return;
    const DriftLayer& layer = drift_layers[std::size_t(layer_index)];
    // Design units are scaled by the bounds' width alone, and y uses the same factor, so nothing
    // stretches.
    const float s = bounds.size.width / drift_design_width;
    // Slots i, i+3 and so on belong to this layer. Layer 0 gets slots 0..33 (12 slots); layers 1
    // and 2 get 11 each.
    for (auto i = std::uint32_t(layer_index); i < drift_slots; i += 3) {
        const DriftPlacement at = drift_place(layer, i, time, std::uint32_t(sprites.size()));
        const DriftSprite& sprite = sprites[at.sprite];
        const Tile& tile = at.blink ? sprite.blink : sprite.normal;
        // A sprite whose tile for this state has no runs draws nothing.
        if (tile.empty()) continue;
        f(at, tile, kit::Point{bounds.origin.x + at.x * s, bounds.origin.y + at.y * s});
    }
}

}  // namespace

std::vector<DriftFill> drift_layer_fills(int layer_index, float time, kit::Bounds bounds,
                                         const std::vector<DriftSprite>& sprites) {
    std::vector<DriftFill> fills;
    const DriftLayer& layer = drift_layers[std::size_t(layer_index)];
    // Logical pixels per sheet pixel: the layer's design size over the tile's 16 sheet pixels,
    // times the width scale. The near layer at 960 wide gives 64/16 × 0.8 = 3.2.
    const float px = layer.size / 16 * (bounds.size.width / drift_design_width);
    for_each_sprite(layer_index, time, bounds, sprites,
                    [&](const DriftPlacement& at, const Tile& tile, kit::Point centre) {
                        const float cos = std::cos(at.angle), sin = std::sin(at.angle);
                        // A run corner in sheet pixels is turned by at.angle about the sprite's
                        // centre, then scaled by px onto the screen.
                        const auto screen = [&](float x, float y) {
                            return kit::Point{centre.x + px * (x * cos - y * sin),
                                              centre.y + px * (x * sin + y * cos)};
                        };
                        for (const RunColour& colour : tile) {
                            // A linear search by colour keeps one fill per colour per layer, in
                            // first-met order, so every sprite's runs of that colour add to one
                            // shared path.
                            auto fill = std::find_if(
                                fills.begin(), fills.end(),
                                [&](const DriftFill& f) { return f.rgb == colour.rgb; });
                            if (fill == fills.end())
                                fill = fills.insert(fills.end(), DriftFill{colour.rgb, {}, {}});
                            for (const DriftRun& run : colour.runs) {
                                const DriftRect r = drift_run_rect(run);
                                const kit::Point a = screen(r.x0, r.y0), b = screen(r.x1, r.y0),
                                                 c = screen(r.x1, r.y1), d = screen(r.x0, r.y1);
                                // Two triangles, a-b-c and a-c-d, cover each turned rectangle.
                                fill->path.add_triangle(a, b, c);
                                fill->path.add_triangle(a, c, d);
                            }
                        }
                    });
    // Each fill's colour is fogged once, after all its paths are built, with the layer's weight.
    for (DriftFill& fill : fills) fill.colour = drift_fogged(fill.rgb, layer.weight);
    return fills;
}

void paint_drift_paths(float time, kit::Bounds bounds, kit::Window& window) {
    const std::vector<DriftSprite>& sprites = drift_sprites();
    // The window's painter applies the element opacity to every fill.
    for (int layer = 0; layer < 3; ++layer)
        for (const DriftFill& fill : drift_layer_fills(layer, time, bounds, sprites))
            window.paint_path(fill.path, fill.colour);
}

void paint_drift(float time, kit::Bounds bounds, kit::Window& window) {
    // Main thread only, like all painting.
    static DriftPictures pictures;
    const std::vector<DriftSprite>& sprites = drift_sprites();
    const float scale = window.paint_scale() * kSupersample;
    for (int layer = 0; layer < 3; ++layer) {
        const float px =
            drift_layers[std::size_t(layer)].size / 16 * (bounds.size.width / drift_design_width);
        for_each_sprite(
            layer, time, bounds, sprites,
            [&](const DriftPlacement& at, const Tile&, kit::Point centre) {
                const kit::Picture& picture =
                    pictures.get(window, layer, sprites, at.sprite, at.blink, px, scale);
                // The picture is square: it is shifted so that its centre sits at the origin,
                // turned by at.angle, then moved to the sprite's centre.
                const float half = picture.size().width / 2;
                window.paint_picture(picture, kit::Transform::translation({-half, -half})
                                                  .then(kit::Transform::rotation(at.angle))
                                                  .then(kit::Transform::translation(centre)));
            });
    }
}

}  // namespace vorn
