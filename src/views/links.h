// A text link: a clickable row of secondary text that turns white under the pointer.
#pragma once

#include <optional>
#include <string>

#include "kit/div.h"
#include "kit/element.h"

namespace vorn::views {

// With an icon, the label is in the display style and the icon keeps the secondary colour
// under the pointer; without one, the label takes the row's regular 15 px text. The caller
// adds the click.
kit::Div text_link(kit::ElementId id, std::string label, std::optional<std::string> icon = {});

}  // namespace vorn::views
