// Trimming text by the Unicode White_Space property, on characters decoded by ICU.
#pragma once

#include <string_view>

namespace vorn::update {

// The text without White_Space characters at either end; text that is not UTF-8 is cut only up
// to its first and from its last ill-formed sequence.
std::string_view trim_white_space(std::string_view text);

}  // namespace vorn::update
