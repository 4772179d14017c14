// The masked line's bullets and offsets, walking the content by character as ICU decodes it.
#include "field/mask.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace vorn {
namespace {

// The characters that start before byte offset.
std::size_t characters_before(std::string_view content, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset && i < content.size(); ++count)
        U8_FWD_1(bytes, i, content.size());
    return count;
}

}  // namespace

std::string bullets_for(std::string_view content) {
    std::string line;
    const std::size_t characters = characters_before(content, content.size());
    line.reserve(characters * kBullet.size());
    for (std::size_t i = 0; i < characters; ++i) line.append(kBullet);
    return line;
}

std::size_t display_offset(std::string_view content, std::size_t offset, bool masked) {
    return masked ? kBullet.size() * characters_before(content, offset) : offset;
}

std::size_t content_offset(std::string_view content, std::size_t index, bool masked) {
    if (!masked) return index;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    std::size_t i = 0;
    for (std::size_t wanted = index / kBullet.size(); wanted > 0 && i < content.size(); --wanted)
        U8_FWD_1(bytes, i, content.size());
    return i;
}

}  // namespace vorn
