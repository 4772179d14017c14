// Trimming text by the Unicode White_Space property, decoded by ICU.
#include "vorn_update/white_space.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vorn::update {
namespace {

// The longest a character takes in UTF-8: ICU reads one within this many bytes.
constexpr std::size_t max_character_bytes = 4;

const std::uint8_t* bytes_of(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    // ICU's macros refuse overlong forms, surrogates and values past U+10FFFF (a negative
    // character): trimming stops there as at any character that is not white space.
    std::size_t start = 0;
    while (start < text.size()) {
        const auto window =
            static_cast<std::int32_t>(std::min(text.size() - start, max_character_bytes));
        std::int32_t length = 0;
        UChar32 c = 0;
        U8_NEXT(bytes_of(text) + start, length, window, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start += static_cast<std::size_t>(length);
    }
    std::size_t end = text.size();
    while (end > start) {
        const std::size_t from = end - std::min(end - start, max_character_bytes);
        auto at = static_cast<std::int32_t>(end - from);
        UChar32 c = 0;
        U8_PREV(bytes_of(text) + from, 0, at, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = from + static_cast<std::size_t>(at);
    }
    return text.substr(start, end - start);
}

}  // namespace vorn::update
