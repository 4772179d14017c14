// What the launcher keeps of a server's text that it shows (an error sentence, a recovery code):
// far more than any real one holds, so that an answer of megabytes is neither kept nor laid out.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorn::launcher {

inline constexpr std::size_t max_shown_text = 4096;

// The longest beginning of text of at most max_shown_text bytes that ends on a character
// boundary.
std::string_view shown_part(std::string_view text);

}  // namespace vorn::launcher
