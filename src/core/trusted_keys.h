// Walks the trusted-keys text: one base64 Ed25519 public key a line, "#" comment lines.
#pragma once

#include <optional>
#include <string_view>

#include "vorn_update/signed.h"

namespace vorn::launcher {

// The next valid key at or after position, which is moved past every line read; nothing at the
// end of the text. Blank lines, comments and lines that are not keys are passed over.
std::optional<update::TrustedKey> next_trusted_key(std::string_view& position);

}  // namespace vorn::launcher
