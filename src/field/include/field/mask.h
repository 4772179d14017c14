// The line a masked field draws: one bullet per character of its content, and how offsets map
// between the content (bytes) and that line (bytes of the bullets).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// U+2022, three bytes in UTF-8.
inline constexpr std::string_view kBullet = "\u2022";

// One bullet per character of `content`.
std::string bullets_for(std::string_view content);

// Where content byte `offset` lies in the drawn line: itself, or three bytes per character
// before it while masked.
std::size_t display_offset(std::string_view content, std::size_t offset, bool masked);
// The content byte that drawn-line index `index` stands for: itself, or, while masked, the
// start of character index / 3 (the content's length when there are not that many).
std::size_t content_offset(std::string_view content, std::size_t index, bool masked);

}  // namespace vorn
