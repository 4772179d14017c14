// The home screen's texts that come from data: the edition heading and upper-cased names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editions.h"

namespace vorn::views {

// Full Unicode upper case, the same in every locale ("ß" becomes "SS").
std::string upper_case(std::string_view text);

// The chosen edition's title as a heading: the first entry named `edition`, its title without
// a leading "Vorn" and surrounding white space, upper-cased; none when nothing is left.
std::optional<std::string> edition_heading(const std::vector<launcher::Listed>& editions,
                                           const std::optional<std::string>& edition);

}  // namespace vorn::views
