// The game panel's progress block while an install, update or repair runs: percentage, bar,
// megabytes, speed and time left, all computed afresh on every frame.
#pragma once

#include <cstdint>
#include <string>

#include "kit/div.h"
#include "kit/executor.h"
#include "launcher/launcher.h"

namespace vorn::views {

// What the block shows, from the bytes done of `total` after `elapsed` seconds.
struct ProgressTexts {
    float fraction = 0;     // 0 to 1
    std::string percent;    // "25%"
    std::string megabytes;  // "50 of 200 MB"
    std::string status;     // "Starting", "5.0 MB/s · 30 s left", "Checking files"
};

// Single precision throughout; a counter past the total reads as done.
ProgressTexts progress_texts(std::uint64_t done, std::uint64_t total, float elapsed);

// Seconds from `started` to `now` on the monotonic clock; 0 when `now` is earlier.
float elapsed_seconds(kit::Instant started, kit::Instant now);

// The block for `busy` as of `now`, reading its counter once.
kit::Div render_progress_block(const launcher::game_state::Busy& busy, kit::Instant now);

}  // namespace vorn::views
