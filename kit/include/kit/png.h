// PNG decoding to plain 8-bit RGBA for code that reads pixels itself (a sprite sheet, say),
// within a memory limit the caller sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/result.h"

namespace kit {

// Row-major, 4 bytes a pixel in the order R G B A, not premultiplied.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Any PNG (grey, grey with alpha, palette, RGB, RGBA; 1 to 16 bits; interlaced or not) as 8-bit
// RGBA: 16-bit samples are scaled down, missing alpha is opaque, a tRNS colour becomes
// transparent. Colour-space chunks are not applied: the samples are the file's own.
// Everything the decoding allocates, the picture included, counts against `memory_limit`
// (bytes); the size in the header is checked before the pixels are allocated, so a file that
// declares a huge picture fails at once. Failures are errors, never a partial picture.
Result<RgbaImage> decode_png_rgba8(std::span<const std::uint8_t> bytes, std::size_t memory_limit);

}  // namespace kit
