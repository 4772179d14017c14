// Reading back the edition chosen in an earlier run.
#pragma once

#include <optional>
#include <string>

#include "core/data_folder.h"

namespace vorn::launcher {

// "edition.txt" in the data folder, trimmed, when it names a valid edition.
std::optional<std::string> read_remembered_edition(const GetEnv& env);

}  // namespace vorn::launcher
