// What is kept of a server's text that the launcher shows.
#include "core/shown_text.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace vorn::launcher {

std::string_view shown_part(std::string_view text) {
    if (text.size() <= max_shown_text) return text;
    // Back from the first byte left out to the start of the character it belongs to.
    auto end = static_cast<std::int32_t>(max_shown_text);
    U8_SET_CP_START(reinterpret_cast<const std::uint8_t*>(text.data()), 0, end);
    return text.substr(0, static_cast<std::size_t>(end));
}

}  // namespace vorn::launcher
