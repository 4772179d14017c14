// Trimming typed and stored text by the Unicode White_Space property.
#pragma once

#include <string_view>

namespace vorn::launcher {

bool is_white_space(char32_t c);

// The text without White_Space characters at either end; text that is not UTF-8 is cut only
// at its ASCII ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace vorn::launcher
