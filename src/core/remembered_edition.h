// Reading back the edition chosen in an earlier run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/data_folder.h"

namespace vorn::launcher {

// "edition.txt" in the data folder, trimmed, when it names a valid edition.
std::optional<std::string> read_remembered_edition(const GetEnv& env);

// The edition that the bytes of "edition.txt" name, trimmed; none when they name no valid edition.
std::optional<std::string> read_edition_text(std::string_view text);

}  // namespace vorn::launcher
