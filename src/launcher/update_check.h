// The update check's main-thread steps that need no window: the version kept while checking and
// the game state a finished check leads to.
#pragma once

#include <optional>
#include <string>

#include "core/update_check_job.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

// The version line's text while a check replaces state.
std::optional<std::string> version_kept_while_checking(
    const GameState& state, const std::optional<update::Manifest>& installed);

// The state a check's release leads to, given what is installed of its edition.
GameState state_after_check(ReleaseLookup release,
                            const std::optional<update::Manifest>& installed);

}  // namespace vorn::launcher
