// The account screens' left-hand card: its items rise in one after another, above a footer
// with the studio's logo and the launcher's version.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/animation.h"
#include "kit/div.h"
#include "kit/element.h"

namespace vorn::views {

// A full-height 404 px panel along the left edge of its parent.
kit::Div account_card(std::uint64_t generation, std::vector<kit::AnyElement> items);

// One item of the card in its entrance: index i starts 30 ms after index i - 1.
kit::AnimationElement<kit::Div> account_card_item(std::uint64_t generation, std::uint64_t index,
                                                  kit::AnyElement item);

}  // namespace vorn::views
