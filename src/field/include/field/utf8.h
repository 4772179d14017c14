// UTF-8 as the field walks it, decoded by ICU: mending text from outside, and character
// boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// Appends text to out with each ill-formed sequence (as ICU delimits them: overlong forms,
// surrogates, values past U+10FFFF, cut or stray bytes) replaced by U+FFFD; returns the number
// of bytes appended.
std::size_t append_mended_utf8(std::string& out, std::string_view text);

// The start of the character that byte offset lies in (offset itself on a boundary).
std::size_t character_start(std::string_view text, std::size_t offset);

}  // namespace vorn
