// Trimming typed and stored text by the Unicode White_Space property: the update library's trim,
// which reads the trusted keys too.
#pragma once

#include "vorn_update/white_space.h"

namespace vorn::launcher {

using update::trim_white_space;

}  // namespace vorn::launcher
