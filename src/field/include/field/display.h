// The line a field draws: its content, or one bullet per character while masked (mask.h), and
// the shaped line's answers to where an offset lies and which offset lies at an x.
#pragma once

#include <cstddef>
#include <optional>

#include "field/mask.h"
#include "kit/text_system.h"

namespace vorn {

// The index of the last glyph at or left of `x`, 0 when none is; none at or beyond the line's
// end. What the input method asks for.
std::optional<std::size_t> index_at_x(const kit::ShapedLine& line, float x);
// The glyph boundary nearest to `x`, the line's end counting as one; ties go left. Where a
// press puts the caret.
std::size_t closest_index_for_x(const kit::ShapedLine& line, float x);

}  // namespace vorn
