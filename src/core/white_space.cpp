// Trimming typed and stored text by the Unicode White_Space property.
#include "core/white_space.h"

#include <cstddef>
#include <optional>

namespace vorn::launcher {
namespace {

// A decoded code point and the number of bytes it took.
struct Decoded {
    char32_t c;
    std::size_t length;
};

// The UTF-8 character starting at `at`, or none when the bytes there do not form one.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte picks the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
    // continuation byte or 0xF8..0xFF gives 0, and decoding fails.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    // 0x7F >> length keeps the lead's payload bits. For E2 80 A8: 0x7F >> 3 = 0x0F, so the lead
    // gives 0x2, then 0x80 gives 0x80, then 0xA8 gives 0x2028.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return Decoded{c, length};
}

// Where the UTF-8 character that ends at `end` starts, or none.
std::optional<Decoded> decode_before(std::string_view text, std::size_t end) {
    std::size_t start = end;
    // Steps back at most four bytes to the first byte that is not a continuation byte. That byte
    // must decode to a character ending exactly at `end`; otherwise a stray or truncated sequence
    // gives none.
    for (int back = 0; back < 4 && start > 0; ++back) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            auto d = decode_at(text, start);
            if (d && start + d->length == end) return d;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// Tab through carriage return, space, NEL, no-break space, ogham space, U+2000..U+200A, the line
// and paragraph separators, narrow no-break, medium mathematical and ideographic space.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    // Trimming stops at the first byte that is invalid UTF-8 or not white space, so invalid bytes
    // count as content.
    while (start < text.size()) {
        auto d = decode_at(text, start);
        if (!d || !is_white_space(d->c)) break;
        start += d->length;
    }
    std::size_t end = text.size();
    // Stopping at start keeps the back scan out of the trimmed front: text that is all white space
    // gives an empty view.
    while (end > start) {
        auto d = decode_before(text, end);
        if (!d || !is_white_space(d->c)) break;
        end -= d->length;
    }
    return text.substr(start, end - start);
}

}  // namespace vorn::launcher
