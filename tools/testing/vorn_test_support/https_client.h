// A minimal HTTPS client (libcurl) for tests that talk to the dev server directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorn::test_support {

struct HttpsResponse {
    long status = 0;  // 0 when no answer arrived whole
    std::string body;
    std::string error;  // libcurl's reason when status is 0
};

// Trusts only ca_file. A body is sent as JSON, with a length or chunked; a token goes into
// "Authorization: Bearer".
HttpsResponse https_request(const std::string& method, const std::string& url,
                            const std::filesystem::path& ca_file, const std::string& body = {},
                            const std::optional<std::string>& token = std::nullopt,
                            long timeout_ms = 10'000, bool chunked = false);

}  // namespace vorn::test_support
