// The stand-in "xdg-open" that the test program puts first on PATH.
#pragma once

#include <filesystem>

#include "vorn_test_support/temp_dir.h"

namespace vorn::views::testing {

// The folder that holds the stand-in.
const std::filesystem::path& stand_in_dir();
// What the stand-in's last run wrote: the argument count, then each argument, a line each.
std::filesystem::path xdg_open_record();

}  // namespace vorn::views::testing
