// The line a field draws: its content, or one bullet per character while masked. Offsets map
// between the content (bytes) and that line (bytes of the drawn text), and the shaped line
// answers where an offset lies and which offset lies at an x.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/text_system.h"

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

// The index of the last glyph at or left of `x`, 0 when none is; none at or beyond the line's
// end. What the input method asks for.
std::optional<std::size_t> index_at_x(const kit::ShapedLine& line, float x);
// The glyph boundary nearest to `x`, the line's end counting as one; ties go left. Where a
// press puts the caret.
std::size_t closest_index_for_x(const kit::ShapedLine& line, float x);

}  // namespace vorn
