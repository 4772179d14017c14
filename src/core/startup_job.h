// The start-up job: the launcher's own update, then the resumed session.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/host.h"
#include "core/session.h"

namespace vorn::launcher {

// The build's own release sequence: a launcher release must be above it to be installed.
inline constexpr std::uint64_t own_release_sequence = 107;

struct StartupOutcome {
    struct SignedIn {
        Session session;
    };
    // Unreachable (no message), or an answer that could not be accepted.
    struct Offline {
        std::optional<std::string> message;
    };
    struct SignedOut {};
    // A new launcher has been started.
    struct Restart {};
    std::variant<SignedIn, Offline, SignedOut, Restart> value;
};

// Blocks on HTTP and files; background threads only.
StartupOutcome startup_job(const Host& host);

// Resumes the saved session with the stored device token.
StartupOutcome resume_session(const Host& host);

}  // namespace vorn::launcher
