// Painting the drifting sprites, far layer first. The geometry is the runs' rectangles (each
// 0.02 sheet px larger on every side, so that neighbours overlap and no seam shows), turned
// about each sprite's centre; colours are mixed toward the fog by the layer's weight.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "drift/tiles.h"
#include "kit/color.h"
#include "kit/geometry.h"
#include "kit/path.h"

namespace kit {
class Window;
}

namespace vorn {

inline constexpr float drift_run_overlap = 0.02f;

// A run's rectangle in sheet pixels relative to its tile's centre.
struct DriftRect {
    float x0, y0, x1, y1;
};
DriftRect drift_run_rect(const DriftRun& run);

// An 8-bit colour mixed toward the fog, `weight` of its own, opaque.
kit::Hsla drift_fogged(std::array<std::uint8_t, 3> rgb, float weight);

// Every run of one colour in one layer, and the colour it is painted in.
struct DriftFill {
    std::array<std::uint8_t, 3> rgb{};
    kit::Hsla colour;
    kit::Path path;
};

// The fills of layer `layer` (0 far .. 2 near) at `time`, over `bounds` (the design space is
// scaled to its width), in the order their colours are first met.
std::vector<DriftFill> drift_layer_fills(int layer, float time, kit::Bounds bounds,
                                         const std::vector<DriftSprite>& sprites);

// All three layers as filled paths, one per colour per layer.
void paint_drift_paths(float time, kit::Bounds bounds, kit::Window& window);

// The canvas's paint step: the same picture drawn from per-tile pictures (see pictures.h),
// under the element's opacity.
void paint_drift(float time, kit::Bounds bounds, kit::Window& window);

}  // namespace vorn
