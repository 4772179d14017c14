// The recovery code that an answer to creating an account or recovering one hands out.
#pragma once

#include <optional>
#include <string>

#include "core/api_client.h"

namespace vorn::launcher {

// The answer's "recovery" member when it is a string of at least one character, as much of it as
// is shown (shown_text.h).
std::optional<std::string> recovery_code_of(const Json& answer);

}  // namespace vorn::launcher
