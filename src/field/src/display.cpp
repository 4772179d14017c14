// The drawn line's offsets and positions.
#include "field/display.h"

#include <cmath>
#include <vector>

namespace vorn {
namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t characters_before(std::string_view content, std::size_t offset) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset && i < content.size(); ++i)
        if (!is_continuation(content[i])) ++count;
    return count;
}

}  // namespace

std::string bullets_for(std::string_view content) {
    std::string line;
    line.reserve(characters_before(content, content.size()) * kBullet.size());
    for (const char byte : content)
        if (!is_continuation(byte)) line.append(kBullet);
    return line;
}

std::size_t display_offset(std::string_view content, std::size_t offset, bool masked) {
    return masked ? kBullet.size() * characters_before(content, offset) : offset;
}

std::size_t content_offset(std::string_view content, std::size_t index, bool masked) {
    if (!masked) return index;
    std::size_t wanted = index / kBullet.size();
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (is_continuation(content[i])) continue;
        if (wanted-- == 0) return i;
    }
    return content.size();
}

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
