// Fetches a product's signed release and hands back its manifest only once it is verified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/api_client.h"
#include "vorn_update/manifest.h"
#include "vorn_update/signed.h"

namespace vorn::launcher {

// "/api/releases/<product>/linux-x86_64"
std::string release_path(const update::Product& product);

// The envelope: an object with "key", "body" and "signature" once each as strings (other
// members skipped), or an array of those three strings.
std::optional<update::Signed> read_envelope(std::string_view text);

// Every failure is an ApiError: the server's own, or Refused with one of two fixed sentences.
Result<update::Manifest, ApiError> fetch_signed_release(
    const Config& config, update::Product product, std::optional<std::string_view> token,
    std::optional<std::uint64_t> known_sequence);
Result<update::Manifest, ApiError> fetch_signed_release(
    update::Product product, std::optional<std::string_view> token,
    std::optional<std::uint64_t> known_sequence);

}  // namespace vorn::launcher
