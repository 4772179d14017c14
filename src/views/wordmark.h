// The game's wordmark picture at a given width.
#pragma once

#include "kit/img.h"

namespace vorn::views {

// width × (360 × width / 1128) px, never stretched or shrunk, the picture fitted inside.
kit::Img wordmark_image(float width);

}  // namespace vorn::views
