// The game panel's status line: a message, and optionally a label at the right.
#pragma once

#include <optional>
#include <string>

#include "kit/div.h"

namespace vorn::views {

// The message takes the width the right label leaves (and may wrap); the label stays white,
// bottom-aligned with the message's last line. Errors are red, other messages secondary.
kit::Div status_block(std::string message, std::optional<std::string> right = {},
                      bool is_error = false);

}  // namespace vorn::views
