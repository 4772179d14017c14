// The three built-in pictures the views show: each is one shared image object for the life of
// the program, so that a window keeps one decoded copy of it at the size it shows it, however
// often it is drawn.
#pragma once

#include <memory>

#include "kit/image.h"

namespace vorn::views {

std::shared_ptr<const kit::Image> game_icon_image();      // 512 × 512, the home rail's icon
std::shared_ptr<const kit::Image> wordmark_image_data();  // 1128 × 360, the game's name
std::shared_ptr<const kit::Image> backdrop_image();       // 1920 × 1200, behind everything

}  // namespace vorn::views
