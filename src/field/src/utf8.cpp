// UTF-8 as the field walks it, decoded by ICU.
#include "field/utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vorn {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

const std::uint8_t* bytes_of(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

std::size_t append_mended_utf8(std::string& out, std::string_view text) {
    const std::size_t before = out.size();
    std::size_t done = 0;  // bytes of text already appended
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes_of(text), i, text.size(), c);
        if (c >= 0) continue;
        out.append(text.substr(done, start - done)).append(replacement);
        done = i;
    }
    out.append(text.substr(done));
    return out.size() - before;
}

std::size_t character_start(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return offset;
    // A character is at most four bytes: its start lies within the three before offset.
    const std::size_t from = offset - std::min<std::size_t>(offset, 3);
    auto at = static_cast<std::int32_t>(offset - from);
    U8_SET_CP_START(bytes_of(text) + from, 0, at);
    return from + static_cast<std::size_t>(at);
}

}  // namespace vorn
