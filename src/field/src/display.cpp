// Positions on the drawn line.
#include "field/display.h"

#include <vector>

namespace vorn {

std::optional<std::size_t> index_at_x(const kit::ShapedLine& line, float x) {
    if (x >= line.width()) return std::nullopt;
    const std::vector<kit::ShapedGlyph>& glyphs = line.glyphs();
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it)
        if (it->x <= x) return it->index;
    return 0;
}

std::size_t closest_index_for_x(const kit::ShapedLine& line, float x) {
    std::size_t previous_index = 0;
    float previous_x = 0;
    for (const kit::ShapedGlyph& g : line.glyphs()) {
        if (g.x >= x) return g.x - x < x - previous_x ? g.index : previous_index;
        previous_index = g.index;
        previous_x = g.x;
    }
    // Past the last glyph's start: its end is a boundary too.
    return line.width() - x < x - previous_x ? line.len() : previous_index;
}

}  // namespace vorn
