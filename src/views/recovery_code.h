// The recovery-code screen's own listener.
#pragma once

#include <string>

#include "kit/interactive.h"

namespace vorn::views {

// COPY: writes its own copy of the code, taken when the screen was built, to the clipboard as
// one plain-text entry. Nothing else changes.
kit::ClickListener copy_recovery_code(std::string code);

}  // namespace vorn::views
