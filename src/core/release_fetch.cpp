// The signed release fetch: download, read the envelope, verify against the built-in keys.
#include "core/release_fetch.h"

#include <array>
#include <vector>

#include "core/json_text.h"
#include "core/messages.h"
#include "core/trusted_keys.h"

namespace vorn::launcher {

// Only the Linux x86-64 build is ever asked for, the same platform that fetch_signed_release then
// expects the manifest to name.
std::string release_path(const update::Product& product) {
    std::string path = "/api/releases/";
    path += update::to_text(product);
    path += '/';
    path += update::to_text(update::Platform::LinuxX86_64);
    return path;
}

std::optional<update::Signed> read_envelope(std::string_view text) {
    // The order of names sets the order of fields, so index 0 is the key, 1 the body and 2 the
    // signature, as read back below.
    static constexpr std::array<std::string_view, 3> names{"key", "body", "signature"};
    auto fields = read_string_record(text, names);
    if (!fields) return std::nullopt;
    return update::Signed{std::move((*fields)[0]), std::move((*fields)[1]),
                          std::move((*fields)[2])};
}

Result<update::Manifest, ApiError> fetch_signed_release(
    const Config& config, update::Product product, std::optional<std::string_view> token,
    std::optional<std::uint64_t> known_sequence) {
    auto body = api_get_bytes(config, release_path(product), token);
    if (!body) return fail(std::move(body).error());

    auto envelope = read_envelope(as_text(*body));
    // Text that is not an envelope is refused with release_damaged, while an envelope whose
    // signature does not verify gets not_signed below.
    if (!envelope) return fail(api_error::Refused{std::string(messages::release_damaged)});

    std::vector<update::TrustedKey> trusted;
    std::string_view position = config.trusted_keys;
    while (auto key = next_trusted_key(position)) trusted.push_back(*key);

    update::Expected expected{known_sequence, std::move(product), update::Platform::LinuxX86_64};
    auto manifest = update::verify_signed_manifest(*envelope, trusted, expected);
    if (!manifest) return fail(api_error::Refused{std::string(messages::not_signed)});
    return std::move(manifest).value();
}

Result<update::Manifest, ApiError> fetch_signed_release(
    update::Product product, std::optional<std::string_view> token,
    std::optional<std::uint64_t> known_sequence) {
    // The same fetch against built_in_config(), for callers that hold no Config of their own.
    return fetch_signed_release(built_in_config(), std::move(product), token, known_sequence);
}

}  // namespace vorn::launcher
