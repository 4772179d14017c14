// Moves the calling process into a network namespace of its own with only its loopback up, so
// a fixed port (the dev flavour's 8443) never meets another test's server. Needs root.
#pragma once

#include <string>

namespace vorn::testing {

// Empty on success, else what failed and why.
std::string enter_own_network();

}  // namespace vorn::testing
