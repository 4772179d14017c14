// The server API client: one blocking HTTPS request per call, every failure an ApiError.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/config.h"
#include "vorn_update/result.h"

namespace vorn::launcher {

using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::ordered_json;

inline constexpr std::string_view launcher_version = "0.3.4";

namespace api_error {
// No usable answer: connection, TLS, time limit, or reading the body (or its size) failed.
struct Unreachable {
    bool operator==(const Unreachable&) const = default;
};
// The server answered with a status outside 200..299.
struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
};
}  // namespace api_error

using ApiError = std::variant<api_error::Unreachable, api_error::Refused>;

inline constexpr std::size_t get_body_limit = 8 * 1024 * 1024;
inline constexpr std::size_t post_body_limit = 10 * 1024 * 1024;

std::string api_base_url(const Config& config = built_in_config());

// GET base_url + path; the body's bytes on a 2xx status.
Result<Bytes, ApiError> api_get_bytes(const Config& config, std::string_view path,
                                      std::optional<std::string_view> token);
Result<Bytes, ApiError> api_get_bytes(std::string_view path, std::optional<std::string_view> token);
// The same, the body read into bytes: what they held is replaced, their room is reused, so
// that a caller fetching many answers in turn allocates once. Unspecified after a failure.
Result<void, ApiError> api_get_bytes(const Config& config, std::string_view path,
                                     std::optional<std::string_view> token, Bytes& bytes);

// POST the object, written indented; on a 2xx status the answer as JSON, null when it is not.
Result<Json, ApiError> api_post_json(const Config& config, std::string_view path,
                                     std::optional<std::string_view> token, Json body);
Result<Json, ApiError> api_post_json(std::string_view path, std::optional<std::string_view> token,
                                     Json body);

// A successful POST's answer as JSON: null when the body is not one JSON value.
Json read_answer(std::string_view body);

// The "error" string of an error answer (as much of it as is shown), else a fixed sentence.
std::string server_error_message(std::string_view body);

}  // namespace vorn::launcher
