// What the program has built in about its server: where it is, which CAs vouch for it, which
// release keys it trusts. Tests make their own; the program takes the flavour it was linked with.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>

namespace vorn::launcher {

struct Config {
    // "https://" and a host (and port), no "/" at the end; request paths are appended to it.
    std::string base_url;
    // PEM certificates the server's chain must lead to; nothing else is trusted.
    std::string ca_roots;
    // One base64 Ed25519 public key a line, "#" comment lines.
    std::string trusted_keys;
    // For the whole exchange, from connecting to the end of the answer.
    std::chrono::milliseconds time_limit{std::chrono::seconds(60)};
    // Once requested (the program is ending), a request under way ends at once and new ones
    // are not sent: each fails as unreachable.
    std::stop_token stop{};
};

// Defined by the configuration library linked into the program: vorn_config or vorn_config_dev.
const Config& built_in_config();

}  // namespace vorn::launcher
