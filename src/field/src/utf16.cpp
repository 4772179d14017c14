// Byte and UTF-16 positions, walking the text one character at a time as ICU decodes it. An
// ill-formed sequence counts as the one U+FFFD that stands for it.
#include "field/utf16.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vorn {
namespace {

// The UTF-16 length of the character at byte i, which i then passes.
std::size_t step(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(reinterpret_cast<const std::uint8_t*>(text.data()), i, text.size(), c);
    return U16_LENGTH(c);
}

}  // namespace

std::size_t utf16_offset(std::string_view text, std::size_t offset) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < offset && i < text.size();) units += step(text, i);
    return units;
}

std::size_t byte_offset(std::string_view text, std::size_t utf16_offset) {
    std::size_t bytes = 0;
    for (std::size_t units = 0; units < utf16_offset && bytes < text.size();)
        units += step(text, bytes);
    return bytes;
}

Utf16Range to_utf16_range(std::string_view text, ByteRange range) {
    return {utf16_offset(text, range.start), utf16_offset(text, range.end)};
}

ByteRange to_byte_range(std::string_view text, Utf16Range range) {
    return {byte_offset(text, range.start), byte_offset(text, range.end)};
}

}  // namespace vorn
