// The sprite sheet as runs of equal pixels: each 16 × 16 face becomes, per colour, the list of
// horizontal runs of that colour, so a face is drawn with one rectangle per run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/png.h"

namespace vorn {

// `len` pixels of row y of a tile, from column x.
struct DriftRun {
    std::uint8_t x = 0, y = 0, len = 0;
    friend bool operator==(const DriftRun&, const DriftRun&) = default;
};

// One colour of a tile and every run of it.
struct RunColour {
    std::array<std::uint8_t, 3> rgb{};
    std::vector<DriftRun> runs;
    friend bool operator==(const RunColour&, const RunColour&) = default;
};

// The colours of one 16 × 16 cell, in the order they are first met (rows top down, each left
// to right).
using Tile = std::vector<RunColour>;

// One sheet column: the face with open eyes (row 0) and with closed eyes (row 1).
struct DriftSprite {
    Tile normal;
    Tile blink;
};

// The tile whose top-left pixel is (16 × col, 16 × row); the cell must lie inside the image.
// Pixels with alpha below 128 are left out; the others are drawn opaque.
Tile drift_tile_runs(const kit::RgbaImage& image, int col, int row);

// Decodes the built-in sheet into one sprite per 16 px column. A sheet that does not decode
// stops the program: it is part of the program.
std::vector<DriftSprite> load_drift_texture();

// The built-in sheet's sprites, decoded on first use (safe if two threads race) and kept.
const std::vector<DriftSprite>& drift_sprites();

}  // namespace vorn
