// The game's wordmark picture at a given width.
#pragma once

#include "kit/app.h"
#include "kit/img.h"

namespace vorn::views {

// width × (360 × width / 1128) px, never stretched or shrunk, the picture fitted inside.
kit::Img wordmark_image(float width);
// Starts decoding the wordmark as wordmark_image(width) draws it (kit::App::decode_ahead).
void decode_wordmark_ahead(kit::App& app, float width);

}  // namespace vorn::views
