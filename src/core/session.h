// The signed-in session: built once from an accepted answer of the server, never changed.
#pragma once

#include <string>

namespace vorn::launcher {

struct Session {
    std::string username;
    std::string session_token;
    std::string device_token;

    bool operator==(const Session&) const = default;
};

}  // namespace vorn::launcher
